/*
 * Swells an object on demand; awake() must record its local scale before punch() runs, or the
 * resting scale used is 1.
 */
#include "src/game/scale_punch.h"

#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"

void ScalePunch::registerType() {
    engine::registerType<ScalePunch>("ScalePunch")
        .field("scale", &ScalePunch::scale)
        .method("punch", &ScalePunch::punch);
}

void ScalePunch::awake() { originalScale_ = transform().localScale(); }

void ScalePunch::punch() { engine::tween::punchScale(transform(), originalScale_, scale, kLeg); }
