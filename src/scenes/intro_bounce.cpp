/*
 * Plays an object's entrance as tweens back to the pose the scene gave it, then hands over to an
 * optional bob. start() records that pose and begins the move; the end of the move calls
 * arrived(), which bobs upwards from the recorded height.
 */
#include "src/scenes/intro_bounce.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"

void IntroBounce::registerType() {
    engine::registerType<IntroBounce>("IntroBounce")
        .field("delay", &IntroBounce::delay)
        .field("duration", &IntroBounce::duration)
        .field("ease", &IntroBounce::ease)
        .field("fromOffset", &IntroBounce::fromOffset)
        .field("fromScale", &IntroBounce::fromScale)
        .field("bobHeight", &IntroBounce::bobHeight)
        .field("bobPeriod", &IntroBounce::bobPeriod);
}

void IntroBounce::start() {
    engine::Transform& t = transform();
    // Read before the object is displaced, since both tweens end at these values. With the default
    // offset, a resting y of 2 starts at 10.
    rest_ = t.localPosition();
    restScale_ = t.localScale();
    t.setLocalPosition(rest_ + fromOffset);
    t.setLocalScale(restScale_ * fromScale);
    auto move = engine::tween::localMoveTo(t, rest_, duration).setEase(ease).setDelay(delay);
    if (fromScale != 1.0f) engine::tween::scaleTo(t, restScale_, duration).setEase(ease).setDelay(delay);
    move.onComplete(engine::Callback<>(this, &IntroBounce::arrived));
}

void IntroBounce::arrived() {
    if (bobHeight <= 0.0f || bobPeriod <= 0.0f) return;
    // One leg is half a period: 1.6 s gives 0.8 s up and 0.8 s down.
    engine::tween::localMoveY(transform(), rest_.y + bobHeight, bobPeriod * 0.5f)
        .setEase(engine::Ease::InOutSine)
        .setLoops(-1, engine::LoopKind::Yoyo);
}
