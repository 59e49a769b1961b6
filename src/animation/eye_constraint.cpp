/*
 * Moves each eye object a limited step per update towards its rest position shifted in the
 * direction of the target. awake() records the rest positions and their common centre in local
 * coordinates; doUpdate() turns them into world space again every time, so the eyes keep up with a
 * moving or turning skeleton.
 */
#include "src/animation/eye_constraint.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace Helpers {

void FixedSkeletonUtilityEyeConstraint::registerType() {
    engine::registerType<FixedSkeletonUtilityEyeConstraint>("FixedSkeletonUtilityEyeConstraint")
        .inherit<engine::SkeletonUtilityConstraint>()
        .field("eyes", &FixedSkeletonUtilityEyeConstraint::eyes)
        .field("radius", &FixedSkeletonUtilityEyeConstraint::radius)
        .field("target", &FixedSkeletonUtilityEyeConstraint::target)
        .field("targetPosition", &FixedSkeletonUtilityEyeConstraint::targetPosition)
        .field("speed", &FixedSkeletonUtilityEyeConstraint::speed);
}

void FixedSkeletonUtilityEyeConstraint::awake() {
    origins_.clear();
    // Clearing the list leaves the loop in doUpdate() with nothing to do.
    if (eyes.empty() || !eyes[0]) {
        engine::Log::error("{}: FixedSkeletonUtilityEyeConstraint has no eyes; it does nothing", name());
        eyes.clear();
        return;
    }
    // The middle of the smallest box around every eye's rest position.
    glm::vec3 lo = eyes[0]->transform().localPosition(), hi = lo;
    for (const auto& eye : eyes) {
        // An empty slot still stores a zero origin, so that origins_ and eyes keep the same
        // indices; the zero also widens the box.
        const glm::vec3 p = eye ? eye->transform().localPosition() : glm::vec3(0.0f);
        origins_.push_back(p);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    centerPoint_ = (lo + hi) * 0.5f;
}

// This engine has no edit mode: the toy is always playing, so registration always happens.
void FixedSkeletonUtilityEyeConstraint::onEnable() { SkeletonUtilityConstraint::onEnable(); }
void FixedSkeletonUtilityEyeConstraint::onDisable() { SkeletonUtilityConstraint::onDisable(); }

void FixedSkeletonUtilityEyeConstraint::doUpdate() {
    if (engine::GameObject* t = target.get()) targetPosition = t->transform().position();
    const engine::Transform& self = transform();
    const glm::vec3 c = self.transformPoint(centerPoint_);
    glm::vec3 d = targetPosition - c;
    const float len = glm::length(d);
    // Shorter offsets stay as they are: with radius 0.5, a target 0.5 away pulls by 0.25 and one 3
    // away by 0.5.
    if (len > 1.0f) d /= len;
    const float maxStep = speed * engine::Time::deltaTime();
    // Eyes added after awake() have no recorded origin and are not moved.
    for (std::size_t i = 0; i < eyes.size() && i < origins_.size(); ++i) {
        engine::GameObject* eye = eyes[i].get();
        if (!eye) continue;
        // The origin is the eye's own local position, so this is its rest place only if the eye is
        // a direct child of this object.
        const glm::vec3 goal = self.transformPoint(origins_[i]) + d * radius;
        const glm::vec3 now = eye->transform().position();
        const glm::vec3 step = goal - now;
        const float dist = glm::length(step);
        eye->transform().setPosition(dist <= maxStep || dist == 0.0f ? goal : now + step / dist * maxStep);
    }
}

} // namespace Helpers
