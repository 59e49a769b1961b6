/*
 * Forwards the static queries to the current world's PhysicsSystem, looked up afresh on each call,
 * and resolves a hit to its object.
 */
#include "engine/physics/physics2d.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {
PhysicsSystem* current() {
    // A missing world and a world without the service both end as nullptr, so callers need just
    // one check.
    World* w = World::currentOrNull();
    return w ? w->findService<PhysicsSystem>() : nullptr;
}
} // namespace

GameObject* RaycastHit2D::gameObject() const {
    // The body goes first: a hit on a child's collider carried by a parent's rigid body gives the
    // parent's object.
    if (Rigidbody2D* rb = rigidbody.get()) return &rb->gameObject();
    if (Collider2D* c = collider.get()) return &c->gameObject();
    return nullptr;
}

Transform* RaycastHit2D::transform() const {
    GameObject* o = gameObject();
    return o ? &o->transform() : nullptr;
}

RaycastHit2D Physics2D::raycast(glm::vec2 origin, glm::vec2 direction, float distance, int layerMask) {
    PhysicsSystem* s = current();
    return s ? s->raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

Collider2D* Physics2D::overlapPoint(glm::vec2 point, int layerMask) {
    PhysicsSystem* s = current();
    return s ? s->overlapPoint(point, layerMask) : nullptr;
}

void Physics2D::syncTransforms() {
    if (PhysicsSystem* s = current()) s->syncTransforms();
}

} // namespace engine
