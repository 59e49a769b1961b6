#pragma once
// IntroBounce: a start-up screen's entrance for one object. Before its first frame the
// object is moved by `fromOffset` and scaled by `fromScale`; after `delay` seconds it
// travels back to where the scene put it, with the `ease` curve, in `duration` seconds.
// Once home it can bob up and down by `bobHeight` world units every `bobPeriod` seconds,
// so a waiting screen keeps moving.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/tween/tween_types.h"

class IntroBounce : public engine::Behaviour {
public:
    /// Registered as "IntroBounce": delay, duration, ease, fromOffset, fromScale, bobHeight,
    /// bobPeriod.
    static void registerType();

    float delay = 0.0f;
    float duration = 0.8f;
    engine::Ease ease = engine::Ease::OutBounce;
    /// Start position relative to the resting one, world units.
    glm::vec3 fromOffset{0.0f, 8.0f, 0.0f};
    /// Start scale as a share of the resting scale (1: unchanged).
    float fromScale = 1.0f;
    /// 0: no bobbing once home.
    float bobHeight = 0.0f;
    float bobPeriod = 1.6f;

    glm::vec3 restingPosition() const { return rest_; }

protected:
    void start() override;

private:
    void arrived();

    glm::vec3 rest_{0.0f};
    glm::vec3 restScale_{1.0f};
};
