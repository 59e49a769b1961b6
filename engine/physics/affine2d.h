#pragma once
// A 2D affine map (linear part as two columns, then a translation): how a collider's own
// coordinates land in the world or in the frame of the body that carries it. Internal to
// the physics module.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/transform.h"

namespace engine::detail {

struct Affine2D {
    glm::vec2 x{1.0f, 0.0f}; // image of the unit x axis
    glm::vec2 y{0.0f, 1.0f}; // image of the unit y axis
    glm::vec2 t{0.0f};       // image of the origin

    glm::vec2 apply(glm::vec2 p) const { return x * p.x + y * p.y + t; }
    /// Largest stretch of the two axes (how a circle's radius scales).
    float axisScale() const { return std::max(glm::length(x), glm::length(y)); }

    /// The x/y part of a 3D world matrix (a 2D scene ignores depth).
    static Affine2D fromMatrix(const glm::mat4& m) { return {{m[0][0], m[0][1]}, {m[1][0], m[1][1]}, {m[3][0], m[3][1]}}; }
    /// Rotation by `radians`, then translation.
    static Affine2D rigid(glm::vec2 position, float radians) {
        float c = std::cos(radians), s = std::sin(radians);
        return {{c, s}, {-s, c}, position};
    }
    /// Inverse of a rigid map (rotation + translation only).
    Affine2D inverseRigid() const {
        Affine2D r{{x.x, y.x}, {x.y, y.y}, {0.0f, 0.0f}};
        r.t = -(r.x * t.x + r.y * t.y);
        return r;
    }
    /// This map after `inner`: p -> this(inner(p)).
    Affine2D operator*(const Affine2D& inner) const {
        return {x * inner.x.x + y * inner.x.y, x * inner.y.x + y * inner.y.y, apply(inner.t)};
    }
    /// Angle of the image of the x axis, radians.
    float angle() const { return std::atan2(x.y, x.x); }
    /// The rotation and translation of this map, without scale.
    Affine2D rigidPart() const { return rigid(t, angle()); }

    bool near(const Affine2D& o, float eps = 1e-5f) const {
        auto close = [eps](glm::vec2 a, glm::vec2 b) {
            glm::vec2 d = glm::abs(a - b);
            return d.x <= eps * (1.0f + std::abs(a.x)) && d.y <= eps * (1.0f + std::abs(a.y));
        };
        return close(x, o.x) && close(y, o.y) && close(t, o.t);
    }
};

/// Where a transform maps its own x/y coordinates in the world, now.
inline Affine2D worldPose(const Transform& t) { return Affine2D::fromMatrix(t.localToWorldMatrix()); }

} // namespace engine::detail
