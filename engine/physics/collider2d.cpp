#include "engine/physics/collider2d.h"

#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {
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
    system_ = nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return attached_ ? body_ : gameObject().getComponentInParent<Rigidbody2D>();
}

Bounds2D Collider2D::worldBounds() const { return boundsUnder(detail::worldPose(transform())); }

Bounds2D Collider2D::polygonBounds(const detail::Affine2D& toWorld, const glm::vec2* corners, std::size_t count) {
    if (count == 0) return Bounds2D::at(toWorld.t);
    Bounds2D b = Bounds2D::at(toWorld.apply(corners[0]));
    for (std::size_t i = 1; i < count; ++i) b.encapsulate(toWorld.apply(corners[i]));
    return b;
}

} // namespace engine
