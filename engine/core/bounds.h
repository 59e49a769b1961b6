#pragma once
// An axis-aligned box in world units: what renderers and colliders report as the space
// they cover. Shared by every module that reports world extents, so a scene dump or a
// culling pass treats them alike.

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    /// Half the size along each axis (never negative).
    glm::vec3 extents{0.0f};

    static Bounds fromMinMax(const glm::vec3& min, const glm::vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    /// A zero-size box at `p`, to grow with encapsulate.
    static Bounds at(const glm::vec3& p) { return {p, glm::vec3(0.0f)}; }
    /// The box around the rectangle lo..hi of an object's own z = 0 plane (its four corners)
    /// as the object's local-to-world matrix places it.
    static Bounds ofRect(const glm::mat4& toWorld, glm::vec2 lo, glm::vec2 hi) {
        Bounds b = at(glm::vec3(toWorld * glm::vec4(lo.x, lo.y, 0, 1)));
        b.encapsulate(glm::vec3(toWorld * glm::vec4(hi.x, lo.y, 0, 1)));
        b.encapsulate(glm::vec3(toWorld * glm::vec4(hi.x, hi.y, 0, 1)));
        b.encapsulate(glm::vec3(toWorld * glm::vec4(lo.x, hi.y, 0, 1)));
        return b;
    }
    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    /// Inclusive of the faces.
    bool contains(const glm::vec3& p) const {
        const glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// Grows the box to include the point.
    void encapsulate(const glm::vec3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    bool operator==(const Bounds&) const = default;
};

} // namespace engine
