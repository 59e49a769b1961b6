#pragma once
// Side-scrolling camera motion.
//
//  - FollowCamera keeps its object (a camera) on a target with damped motion, leads the
//    target in the direction of its horizontal movement, never sinks below a floor height,
//    and without a target looks for the object tagged "Player" twice a second.
//  - CameraShake shakes its object around its rest position for a while; the shake dies
//    out at a set rate and puts the object back exactly where it was.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Helpers {

class FollowCamera : public engine::Behaviour {
public:
    /// Registered as "FollowCamera": the editor-set fields below and "follow"; method "reset".
    static void registerType();

    engine::Handle<engine::Transform> target;
    /// Smoothing time of the motion, seconds.
    float damping = 1.0f;
    /// How far the camera leads the target horizontally (world units).
    float lookAheadFactor = 3.0f;
    /// How fast the lead returns to 0 once the target stops (units per second).
    float lookAheadReturnSpeed = 0.5f;
    /// Horizontal movement per frame above which the lead is applied.
    float lookAheadMoveThreshold = 0.1f;
    /// Lowest camera y.
    float yPosRestriction = -1.0f;
    bool follow = true;

    /// Puts the camera at (0, 0, -10), clears the lead and the motion, and stops following.
    void reset();

    void start() override;
    void lateUpdate() override;

    glm::vec3 lookAheadPos() const { return lookAheadPos_; }

private:
    void findPlayer();

    float offsetZ_ = 0.0f;
    glm::vec3 lastTargetPosition_{0.0f};
    glm::vec3 currentVelocity_{0.0f};
    glm::vec3 lookAheadPos_{0.0f};
    float nextTimeToSearch_ = 0.0f;
};

class CameraShake : public engine::Behaviour {
public:
    /// Registered as "CameraShake": fields "shakeDuration", "shakeAmount", "decreaseFactor";
    /// methods "initShake" and "shakeFor" (argument: the duration).
    static void registerType();

    /// Remaining shake budget.
    float shakeDuration = 0.0f;
    /// Radius of the random offset (world units).
    float shakeAmount = 0.7f;
    /// Budget spent per second.
    float decreaseFactor = 1.0f;

    /// Starts a shake with the current amount and budget from the current local position.
    void initShake();
    void initShake(float amount, float duration);
    /// initShake(shakeAmount, duration): a fresh budget with the current amount, for
    /// editor-wired events (initShake() alone reuses the budget, which a finished shake has
    /// spent down to 0).
    void shakeFor(float duration) { initShake(shakeAmount, duration); }

    bool shakeIsActive() const { return shakeIsActive_; }

    void awake() override;
    void update() override;

private:
    engine::Handle<engine::Transform> camTransform_;
    glm::vec3 originalPos_{0.0f};
    bool shakeIsActive_ = false;
};

} // namespace Helpers
