/*
 * Runs the registration of the physics components in one call; Collider2D goes ahead of
 * PolygonCollider2D, which derives from it.
 */
#include "engine/physics/register.h"

#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

void registerPhysicsTypes() {
    Collider2D::registerType();
    BoxCollider2D::registerType();
    CircleCollider2D::registerType();
    PolygonCollider2D::registerType();
    Rigidbody2D::registerType();
}

} // namespace engine
