/*
 * Lets game code read and steer a body whether or not Box2D holds one at the moment. While body_
 * is null, velocities live in the pending fields and the pose is read from the transform; with a
 * body, getters ask Box2D and setters write to it as well. Enabling hands the component to its
 * world's PhysicsSystem and disabling takes it out. Angles are degrees here and radians in Box2D.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {
/// Refuses values that would poison the simulation (NaN, infinity), with a log line.
bool usable(const Rigidbody2D& rb, const char* what, glm::vec2 v) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
    Log::error("{}: Rigidbody2D.{} refused an unusable value", rb.name(), what);
    return false;
}
} // namespace

Rigidbody2D::Rigidbody2D() { PhysicsSystem::rigidbodiesChanged(); }

// system_ is still set only when the component goes without onDisable having run, so the system is
// not left holding a dangling pointer.
Rigidbody2D::~Rigidbody2D() {
    if (system_) system_->remove(*this);
    PhysicsSystem::rigidbodiesChanged();
}

void Rigidbody2D::registerType() {
    engine::registerType<Rigidbody2D>("Rigidbody2D")
        .field("bodyType", &Rigidbody2D::bodyType)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("mass", &Rigidbody2D::mass)
        .field("linearDrag", &Rigidbody2D::linearDrag)
        .field("angularDrag", &Rigidbody2D::angularDrag)
        .field("freezeRotation", &Rigidbody2D::freezeRotation);
}

void Rigidbody2D::onEnable() {
    // Without a physics service the component stays outside the simulation, and its setters still
    // store their values.
    if (PhysicsSystem* s = PhysicsSystem::of(*this)) s->add(*this);
}

void Rigidbody2D::onDisable() {
    if (system_) system_->remove(*this);
    // Cleared so that the destructor does not remove the body a second time.
    system_ = nullptr;
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    bodyType = type;
    // Applies the type at once rather than at the next sync; with no system only the field is
    // kept.
    if (system_) system_->applyBodyFields(*this);
}

RigidbodyConstraints2D Rigidbody2D::constraints() const {
    return freezeRotation ? RigidbodyConstraints2D::FreezeRotation : RigidbodyConstraints2D::None;
}

void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    // Only the rotation flag (4) is looked at; other bits are dropped.
    freezeRotation = (static_cast<int>(c) & static_cast<int>(RigidbodyConstraints2D::FreezeRotation)) != 0;
    if (system_) system_->applyBodyFields(*this);
}

glm::vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(glm::vec2 v) {
    if (!usable(*this, "setVelocity", v)) return;
    pendingVelocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? glm::degrees(body_->GetAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!usable(*this, "setAngularVelocity", {degreesPerSecond, 0})) return;
    if (freezeRotation) degreesPerSecond = 0; // a frozen body does not turn, whatever it is told
    pendingAngularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(glm::radians(degreesPerSecond));
}

glm::vec2 Rigidbody2D::position() const {
    if (!body_) return glm::vec2(transform().position());
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::setPosition(glm::vec2 p) {
    if (!usable(*this, "setPosition", p)) return;
    // The z of the transform is kept, since physics knows only x and y.
    transform().setPosition({p, transform().position().z});
    if (body_) {
        body_->SetTransform({p.x, p.y}, body_->GetAngle());
        // Taken after the transform has moved, so that this pose counts as already applied to the
        // body.
        syncedPose_ = detail::worldPose(transform());
    }
}

float Rigidbody2D::rotation() const {
    return glm::degrees(body_ ? body_->GetAngle() : detail::worldPose(transform()).angle());
}

void Rigidbody2D::setRotation(float degrees) {
    if (!usable(*this, "setRotation", {degrees, 0})) return;
    // The turn is the difference to the present angle: at 30 degrees, a request for 90 turns by
    // 60. Multiplying it on the left turns about the world's z axis and keeps any tilt about the
    // other axes.
    const float turn = glm::radians(degrees) - detail::worldPose(transform()).angle();
    transform().setRotation(glm::angleAxis(turn, glm::vec3(0, 0, 1)) * transform().rotation());
    if (body_) {
        body_->SetTransform(body_->GetPosition(), glm::radians(degrees));
        syncedPose_ = detail::worldPose(transform());
    }
}

void Rigidbody2D::movePosition(glm::vec2 p) {
    // Only stores the target; a second call before it is used replaces the first.
    if (usable(*this, "movePosition", p)) moveTarget_ = p;
}

} // namespace engine
