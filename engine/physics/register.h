#pragma once

namespace engine {

/// Registers Collider2D, BoxCollider2D, CircleCollider2D, PolygonCollider2D and Rigidbody2D.
void registerPhysicsTypes();

} // namespace engine
