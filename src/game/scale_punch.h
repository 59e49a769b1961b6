#pragma once
// A visible answer to a tap: punch() swells the object's local scale to `scale` and back
// (0.25 s out, 0.25 s back, sine in-out), always from the resting scale taken on creation,
// so quick taps restart the punch and never make the object grow. Scenes wire it to a
// touch event (e.g. a TouchEvent's onTouchBegan) beside the button's own action.

#include <glm/glm.hpp>

#include "engine/core/component.h"

class ScalePunch : public engine::Behaviour {
public:
    /// Registered as "ScalePunch": field "scale", method "punch".
    static void registerType();

    /// The uniform scale the punch reaches.
    float scale = 1.15f;
    /// Seconds of each leg (out, back).
    static constexpr float kLeg = 0.25f;

    /// Kills the transform's running tweens (a pop-in too), puts the resting scale back and
    /// starts the punch.
    void punch();
    const glm::vec3& restingScale() const { return originalScale_; }

    void awake() override;

private:
    glm::vec3 originalScale_{1.0f};
};
