#pragma once

#include <vector>

#include "engine/physics/collider2d.h"

namespace engine {

/// A closed outline through `points` (object coordinates, shifted by the offset), convex
/// or concave, in either winding. Outlines with fewer than three points have no shape; an
/// outline that crosses itself is logged and covered by a fan of triangles.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<glm::vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    static void registerType();

protected:
    bool refreshShape(std::vector<ShapePiece>& pieces) override;
    Bounds boundsUnder(const detail::Affine2D& toWorld) const override;

private:
    std::vector<glm::vec2> builtPoints_;
    glm::vec2 builtOffset_{0.0f};
    bool built_ = false;
};

} // namespace engine
