/*
 * Slides a panel in from beyond one screen edge and out towards another, with a sound for each
 * way. start() records the resting place and runs the first show(); later activations replay it
 * through onEnable(). hide() plays the exit, and forceHide() ends it by firing onCompleteExit,
 * deactivating the object and putting the panel back at rest. Both slides share one tween, and
 * entering_ tells which one it belongs to. The resting place is worked out again for each slide,
 * since the layout may have changed.
 */
#include "src/scenes/modal_animation.h"

#include "engine/audio/audio_source.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"

namespace {

engine::Handle<engine::AudioSource> silentSource(engine::GameObject& object, const std::shared_ptr<engine::AudioClip>& clip) {
    // No clip gives an empty handle, which the callers test before playing.
    if (!clip) return {};
    auto* source = object.addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    return source;
}

} // namespace

void ModalAnimation::registerType() {
    engine::registerType<ModalAnimation>("ModalAnimation")
        .field("delay", &ModalAnimation::delay)
        .field("enterEase", &ModalAnimation::enterEase)
        .field("enterDirection", &ModalAnimation::enterDirection)
        .field("enterDuration", &ModalAnimation::enterDuration)
        .field("enterSound", &ModalAnimation::enterSound)
        .field("exitEase", &ModalAnimation::exitEase)
        .field("exitDirection", &ModalAnimation::exitDirection)
        .field("exitDuration", &ModalAnimation::exitDuration)
        .field("exitSound", &ModalAnimation::exitSound)
        .field("onCompleteExit", &ModalAnimation::onCompleteExit)
        .method("hide", &ModalAnimation::hide);
}

// Shifts a position by one full screen along a single axis. On a 1280 by 720 screen, {640, 360}
// becomes {1920, 360} for Right and {640, 1080} for Top.
glm::vec2 ModalAnimation::getNewPosition(glm::vec2 position, AnimationDirection animDirection) {
    const auto w = static_cast<float>(engine::Screen::width());
    const auto h = static_cast<float>(engine::Screen::height());
    switch (animDirection) {
    case AnimationDirection::Top: return {position.x, position.y + h};
    case AnimationDirection::Right: return {position.x + w, position.y};
    case AnimationDirection::Bottom: return {position.x, position.y - h};
    case AnimationDirection::Left: return {position.x - w, position.y};
    }
    return position;
}

void ModalAnimation::placeAt(glm::vec2 p) { transform().setPosition({p, 0.0f}); }

void ModalAnimation::start() {
    const glm::vec3 p = transform().position();
    transformPositionOrigin_ = {p.x, p.y};
    rect_ = gameObject().getComponent<engine::RectTransform>();
    // The anchored position is kept besides the world one because it still describes the resting
    // place after a change of screen size.
    if (engine::RectTransform* rect = rect_.get()) restAnchored_ = rect->anchoredPosition();
    enterAudio_ = silentSource(gameObject(), enterSound);
    exitAudio_ = silentSource(gameObject(), exitSound);
    show();
}

void ModalAnimation::onEnable() {
    // runAgain_ is set when an entrance or exit ends, so an activation before start() has recorded
    // the resting place shows nothing; start() does that itself.
    if (runAgain_) show();
}

glm::vec2 ModalAnimation::restingWorld() {
    engine::RectTransform* rect = rect_.get();
    if (!rect) return transformPositionOrigin_;
    const glm::vec2 now = rect->anchoredPosition();
    // Puts the panel at its resting anchor just long enough to read the matching world position,
    // then restores it, so a running slide is not disturbed.
    rect->setAnchoredPosition(restAnchored_);
    const glm::vec3 rest = transform().position();
    rect->setAnchoredPosition(now);
    return {rest.x, rest.y};
}

void ModalAnimation::slide(engine::TweenHandle tween, bool entrance) {
    tweener_ = std::move(tween);
    entering_ = entrance;
    // The slide's end point is in world units for this screen size; update() compares against it.
    slideScreen_ = {engine::Screen::width(), engine::Screen::height()};
}

void ModalAnimation::update() {
    if (!rect_.get() || !tweener_.isPlaying()) return;
    if (slideScreen_ == glm::ivec2(engine::Screen::width(), engine::Screen::height())) return;
    // After a resize the tween would head for a point computed for the old screen, so the slide is
    // cut short and its end state applied at once: at rest for an entrance, hidden for an exit.
    tweener_.kill();
    if (entering_) {
        transformPositionOrigin_ = restingWorld();
        placeAt(transformPositionOrigin_);
        isEntranceComplete();
    } else {
        forceHide();
    }
}

void ModalAnimation::show() {
    transformPositionOrigin_ = restingWorld();
    const glm::vec3 p = transform().position();
    // The start point is offset from where the panel stands now, so the panel has to be at rest
    // when this is called.
    placeAt(getNewPosition({p.x, p.y}, enterDirection));
    slide(engine::tween::moveTo(transform(), {transformPositionOrigin_, 0.0f}, enterDuration, false)
              .setEase(enterEase)
              .onComplete(engine::Callback<>(this, &ModalAnimation::isEntranceComplete)),
          true);
    // Only the movement waits: the panel is already off its resting place and the sound starts at
    // once.
    if (delay > 0.0f) tweener_.setDelay(delay);
    if (auto* a = enterAudio_.get()) a->play();
}

void ModalAnimation::isEntranceComplete() { runAgain_ = true; }

void ModalAnimation::hide() {
    glm::vec2 from = glm::vec2(transform().position());
    if (entering_ && tweener_.isActive()) {
        // An entrance still under way would go on moving the panel under the exit: it ends
        // here, and the exit leaves from the resting place, where it puts the panel.
        tweener_.kill();
        from = restingWorld();
    }
    const glm::vec2 target = getNewPosition(from, exitDirection);
    if (auto* a = exitAudio_.get()) a->play();
    // The exit starts from the resting place as the current layout gives it, while target was
    // computed from the position read above.
    transformPositionOrigin_ = restingWorld();
    placeAt(transformPositionOrigin_);
    slide(engine::tween::moveTo(transform(), {target, 0.0f}, exitDuration, false)
              .onComplete(engine::Callback<>(this, &ModalAnimation::forceHide))
              .setEase(kExitEase),
          false);
}

void ModalAnimation::forceHide() {
    runAgain_ = true;
    // Listeners run while the object is still active; deactivating comes after them.
    onCompleteExit.invoke();
    gameObject().setActive(false);
    transformPositionOrigin_ = restingWorld();
    // Moved back only once hidden, so the panel is not seen returning. Left out on the right of a
    // 1280-wide screen, it would begin its next entrance from the right 2560 units away instead of
    // 1280.
    placeAt(transformPositionOrigin_);
}
