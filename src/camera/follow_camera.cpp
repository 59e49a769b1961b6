/*
 * Eases a camera towards a moving target and shakes an object around a stored rest position.
 * FollowCamera takes its depth offset in start(), and lateUpdate() then either moves the camera
 * or, without a target, spends the frame on findPlayer(). The last target position, the smoothing
 * velocity and the lead carry over from frame to frame, so reset() clears them together.
 * CameraShake is independent: initShake() stores the rest position and update() works from it
 * until the budget is spent.
 */
#include "src/camera/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/smoothing.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"

namespace Helpers {

// FollowCamera --------------------------------------------------------------------------------

void FollowCamera::registerType() {
    engine::registerType<FollowCamera>("FollowCamera")
        .field("target", &FollowCamera::target)
        .field("damping", &FollowCamera::damping)
        .field("lookAheadFactor", &FollowCamera::lookAheadFactor)
        .field("lookAheadReturnSpeed", &FollowCamera::lookAheadReturnSpeed)
        .field("lookAheadMoveThreshold", &FollowCamera::lookAheadMoveThreshold)
        .field("yPosRestriction", &FollowCamera::yPosRestriction)
        .field("follow", &FollowCamera::follow)
        .method("reset", &FollowCamera::reset);
}

void FollowCamera::start() {
    // A scene that starts without a target keeps the offset and last position at 0 until
    // the player search finds one.
    if (engine::Transform* t = target.get()) {
        lastTargetPosition_ = t->position();
        offsetZ_ = (transform().position() - t->position()).z;
    }
}

// The target and offsetZ_ are kept, so setting follow again resumes at the depth taken in start().
void FollowCamera::reset() {
    transform().setPosition({0.0f, 0.0f, -10.0f});
    lastTargetPosition_ = glm::vec3(0.0f);
    currentVelocity_ = glm::vec3(0.0f);
    lookAheadPos_ = glm::vec3(0.0f);
    follow = false;
}

void FollowCamera::findPlayer() {
    if (!follow) return;
    const float now = static_cast<float>(engine::Time::time());
    if (nextTimeToSearch_ > now) return;
    if (engine::GameObject* player = engine::GameObject::findWithTag("Player")) {
        target = &player->transform();
        if (engine::Trace::enabled())
            engine::Trace::emit("camera.target", {{"object", std::string_view(name())},
                                                  {"target", std::string_view(player->name())}});
    }
    // The wait is renewed whether or not a player was found: a search at 2.0 s blocks the next one
    // until 2.5 s.
    nextTimeToSearch_ = now + 0.5f;
}

void FollowCamera::lateUpdate() {
    if (!follow) return;
    engine::Transform* t = target.get();
    if (!t) {
        findPlayer();
        return;
    }
    const float dt = engine::Time::deltaTime();
    const glm::vec3 targetPosition = t->position();
    const float dx = (targetPosition - lastTargetPosition_).x;
    // dx is a distance per frame, not a speed: at 60 frames per second a threshold of 0.1 means
    // about 6 units per second. Above it the lead jumps to its full size, so a step of -0.2 gives
    // -3 with the default factor. Below it the lead shrinks by 0.5 units per second, taking 6 s
    // from 3 to 0.
    if (std::abs(dx) > lookAheadMoveThreshold)
        lookAheadPos_ = glm::vec3(lookAheadFactor * (dx >= 0.0f ? 1.0f : -1.0f), 0.0f, 0.0f);
    else
        lookAheadPos_ = engine::moveTowards(lookAheadPos_, glm::vec3(0.0f), lookAheadReturnSpeed * dt);
    const glm::vec3 goal = targetPosition + lookAheadPos_ + glm::vec3(0.0f, 0.0f, offsetZ_);
    glm::vec3 p = engine::smoothDamp(transform().position(), goal, currentVelocity_, damping, dt);
    // The floor is applied after the smoothing, so it holds even while the goal lies below it.
    p.y = std::max(p.y, yPosRestriction);
    transform().setPosition(p);
    lastTargetPosition_ = t->position();
}

// CameraShake ---------------------------------------------------------------------------------

void CameraShake::registerType() {
    // initShake is overloaded, so the cast is needed to pick the version without arguments.
    engine::registerType<CameraShake>("CameraShake")
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .method("initShake", static_cast<void (CameraShake::*)()>(&CameraShake::initShake))
        .method("shakeFor", &CameraShake::shakeFor);
}

void CameraShake::awake() { camTransform_ = &transform(); }

void CameraShake::initShake() {
    // A shake started while one runs keeps the first rest position, so the object still
    // ends exactly where it was before either.
    if (!shakeIsActive_ && camTransform_) originalPos_ = camTransform_->localPosition();
    shakeIsActive_ = true;
    if (engine::Trace::enabled())
        engine::Trace::emit("camera.shake", {{"object", std::string_view(name())},
                                             {"amount", shakeAmount},
                                             {"duration", shakeDuration}});
}

// The fields are set first because initShake() traces them. During a running shake the new
// duration replaces what is left and is not added to it.
void CameraShake::initShake(float amount, float duration) {
    shakeDuration = duration;
    shakeAmount = amount;
    initShake();
}

void CameraShake::update() {
    if (!shakeIsActive_ || !camTransform_) return;
    if (shakeDuration > 0.0f) {
        // Each offset starts from the rest position, not from the current one, so the offsets do
        // not add up to a drift.
        camTransform_->setLocalPosition(originalPos_ + engine::Random::insideUnitSphere() * shakeAmount);
        // A duration of 0.5 with a factor of 2 lasts about 0.25 s. The factor must be above 0 or
        // the budget never runs out.
        shakeDuration -= engine::Time::deltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        shakeIsActive_ = false;
        camTransform_->setLocalPosition(originalPos_);
    }
}

} // namespace Helpers
