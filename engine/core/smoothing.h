#pragma once
// Vector steps shared by components that chase a point: a capped straight step and
// critically damped smoothing. Header-only, allocation-free.

#include <algorithm>

#include <glm/glm.hpp>

namespace engine {

/// `current` moved towards `target` by at most `maxDistance` (never past it).
inline glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    const glm::vec3 d = target - current;
    const float length = glm::length(d);
    if (length <= maxDistance || length == 0.0f) return target;
    return current + d / length * maxDistance;
}

/// Critically damped smoothing of `current` towards `target`: reaches it in about
/// `smoothTime` seconds without overshooting. `velocity` carries the motion from one call
/// to the next (start it at zero); `maxSpeed` caps the speed in units per second
/// (a negative value: no cap).
inline glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed = -1.0f) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A cubic fit of exp(-x), close enough for the frame times of a game.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    if (maxSpeed >= 0.0f) {
        const float maxChange = maxSpeed * smoothTime;
        const float length = glm::length(change);
        if (length > maxChange && length > 0.0f) change = change / length * maxChange;
    }
    const glm::vec3 goal = current - change;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 out = goal + (change + temp) * decay;
    // Never step past the target: stop on it instead.
    if (glm::dot(target - current, out - target) > 0.0f) {
        out = target;
        velocity = deltaTime > 0.0f ? (out - target) / deltaTime : glm::vec3(0.0f);
    }
    return out;
}

} // namespace engine
