#pragma once
// An axis-aligned rectangle in world units.

#include <glm/glm.hpp>

namespace engine {

struct Bounds2D {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    /// The smallest rectangle holding this one and `p`.
    void encapsulate(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    /// A zero-size rectangle at `p`, to grow with encapsulate.
    static Bounds2D at(glm::vec2 p) { return {p, p}; }
};

} // namespace engine
