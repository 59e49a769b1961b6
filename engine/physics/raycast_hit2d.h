#pragma once
// The result of a 2D ray cast or point query. Holds weak handles: a stored hit reads as
// "no hit" once its collider is destroyed. Copying a hit never allocates.

#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Handle<Collider2D> collider;
    /// The rigid body the collider is attached to (on its object or an ancestor), if any.
    Handle<Rigidbody2D> rigidbody;
    /// World point of the hit (the query point for point queries).
    glm::vec2 point{0.0f};
    /// Surface normal at the hit; zero for a point query, minus the direction for a ray
    /// that starts inside the collider.
    glm::vec2 normal{0.0f};
    /// World units from the origin to the hit.
    float distance = 0.0f;
    /// distance / cast length.
    float fraction = 0.0f;
    /// Where the cast shape was at the hit; for a ray, the hit point.
    glm::vec2 centroid{0.0f};

    explicit operator bool() const { return static_cast<bool>(collider); }
    /// The rigid body's object if the collider has one, else the collider's own object;
    /// nullptr without a hit.
    GameObject* gameObject() const;
    Transform* transform() const;
};

} // namespace engine
