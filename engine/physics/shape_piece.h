#pragma once
// One convex piece of a collider's outline: a polygon of up to eight corners or a circle.
// Colliders describe their outline in their own coordinates (offset included); the
// physics system maps the pieces into the frame of the body that carries them.

#include <array>

#include <glm/glm.hpp>

#include "engine/core/assert.h"

namespace engine {

struct ShapePiece {
    static constexpr int maxCorners = 8;
    enum class Kind { Polygon, Circle };
    Kind kind = Kind::Polygon;
    int count = 0; // corners of a polygon
    std::array<glm::vec2, maxCorners> corners{};
    glm::vec2 center{0.0f}; // circle
    float radius = 0.0f;    // circle

    /// Adds a polygon corner; the colliders split their outlines into pieces that fit.
    void add(glm::vec2 corner) {
        TB_ASSERT(count < maxCorners, "a polygon piece has at most maxCorners corners");
        if (count < maxCorners) corners[static_cast<std::size_t>(count++)] = corner;
    }

    static ShapePiece circle(glm::vec2 center, float radius) {
        ShapePiece p;
        p.kind = Kind::Circle;
        p.center = center;
        p.radius = radius;
        return p;
    }
};

} // namespace engine
