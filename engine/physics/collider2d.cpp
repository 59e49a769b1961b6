/*
 * Ties a collider's life to the physics system: enabling adds it, disabling or destroying removes
 * it. The shape classes supply the outline, while world bounds are computed here from the
 * transform on each call.
 */
#include "engine/physics/collider2d.h"

#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {
// Atomic, so colliders constructed on different threads still get distinct, rising numbers.
std::atomic<std::uint64_t> nextCreationOrder{1};
}

Collider2D::Collider2D() : creationOrder_(nextCreationOrder++) {}

Collider2D::~Collider2D() {
    if (system_) system_->remove(*this);
}

void Collider2D::registerType() {
    engine::registerType<Collider2D>("Collider2D").field("offset", &Collider2D::offset).field("isTrigger", &Collider2D::isTrigger);
}

void Collider2D::onEnable() {
    if (PhysicsSystem* s = PhysicsSystem::of(*this)) s->add(*this);
}

void Collider2D::onDisable() {
    if (system_) system_->remove(*this);
    // Cleared so that the destructor does not remove the collider a second time.
    system_ = nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Once attached, the stored body is the answer, even when null; before that the hierarchy is
    // searched.
    return attached_ ? body_ : gameObject().getComponentInParent<Rigidbody2D>();
}

Bounds Collider2D::worldBounds() const {
    Bounds b = boundsUnder(detail::worldPose(transform()));
    // The shape code works in x/y only, so the depth is filled in here.
    b.center.z = transform().position().z;
    return b;
}

Bounds Collider2D::polygonBounds(const detail::Affine2D& toWorld, const glm::vec2* corners, std::size_t count,
                                 glm::vec2 shift) {
    // The shift is added before the map, so it is scaled and rotated with the corners.
    auto world = [&](glm::vec2 p) { return glm::vec3(toWorld.apply(p + shift), 0.0f); };
    if (count == 0) return Bounds::at(world(glm::vec2(0.0f)));
    Bounds b = Bounds::at(world(corners[0]));
    for (std::size_t i = 1; i < count; ++i) b.encapsulate(world(corners[i]));
    return b;
}

} // namespace engine
