/*
 * Turns the configured fields into a tween and keeps its handle in tweener_ for stop(), play() and
 * update(). start() and later enables go through setUp(), which picks the tween by typeAnimation;
 * setCofig() then adds ease, loops, delay, id and the initial pause. A transition takes two
 * tweens, the completion of the first leg making the main one. A finished non-repeating tween sets
 * runAgain_, which lets onEnable() build it again, while update() watches an entrance for a change
 * of screen size.
 */
#include "src/animation/animate_ui.h"

#include <cmath>

#include "engine/core/callback.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"

namespace {

// The upper bound is inclusive. An enum field can hold a number that matches no enumerator, which
// would otherwise index past the offsets table or reach the tween calls.
template <class E>
bool inRange(E e, int hi) {
    return static_cast<int>(e) >= 0 && static_cast<int>(e) <= hi;
}

/// An Euler angle (0..360) that reads as 0.
bool isZero(float degrees) { return std::abs(degrees) < 0.01f || std::abs(degrees - 360.0f) < 0.01f; }

} // namespace

void AnimateUI::registerType() {
    engine::registerType<AnimateUI>("AnimateUI")
        .field("typeAnimation", &AnimateUI::typeAnimation)
        .field("ease", &AnimateUI::ease)
        .field("duration", &AnimateUI::duration)
        .field("delay", &AnimateUI::delay)
        .field("playInit", &AnimateUI::playInit)
        .field("repeat", &AnimateUI::repeat)
        .field("infinite", &AnimateUI::infinite)
        .field("loops", &AnimateUI::loops)
        .field("loopType", &AnimateUI::loopType)
        .field("invertedInit", &AnimateUI::invertedInit)
        .field("entranceDirection", &AnimateUI::entranceDirection)
        .field("entranceOrientation", &AnimateUI::entranceOrientation)
        .field("transitionOrientation", &AnimateUI::transitionOrientation)
        .field("transitionRange", &AnimateUI::transitionRange)
        .field("transitionBackEffect", &AnimateUI::transitionBackEffect)
        .field("scale", &AnimateUI::scale)
        .field("rotationRange", &AnimateUI::rotationRange)
        .field("rotateMode", &AnimateUI::rotateMode)
        .method("stop", &AnimateUI::stop)
        .method("play", &AnimateUI::play);
}

void AnimateUI::stop() { tweener_.pause(); }

void AnimateUI::play() { tweener_.play().setAutoKill(false).restart(); }

// Works on whatever tweener_ holds, so the new tween has to be assigned before this is called.
void AnimateUI::setCofig() {
    tweener_.setEase(ease);
    // Only a non-repeating tween gets the completion callback, so a repeating one does not set
    // runAgain_ when its loops end.
    if (repeat)
        tweener_.setLoops(infinite ? -1 : loops, loopType);
    else
        tweener_.onComplete(engine::Callback<>(this, &AnimateUI::isComplete));
    if (delay > 0.0f) tweener_.setDelay(delay);
    tweener_.setId("general_ui_" + name());
    // For a transition this holds back the main tween alone; the first leg has already run by
    // then.
    if (!playInit) tweener_.pause();
}

void AnimateUI::start() {
    started_ = true;
    setUp();
}

void AnimateUI::onEnable() {
    // The first enable comes before start(), which sets up; later ones replay a completed one.
    if (started_ && runAgain_) setUp();
}

void AnimateUI::setUp() {
    // Values outside their sets make nothing, rather than a tween nobody asked for.
    if (!inRange(ease, 35) || !inRange(loopType, 2) || !inRange(rotateMode, 3)) return;
    engine::Transform& t = transform();
    switch (typeAnimation) {
    case TypeAnimation::Entrance: {
        if (!inRange(entranceDirection, 3) || !inRange(entranceOrientation, 1)) return;
        const glm::vec2 p(t.position());
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        const glm::vec2 offsets[] = {{0, h}, {w, 0}, {0, -h}, {-w, 0}};
        // On a 1920 x 1080 screen, Top and In with the element at (960, 540) give q = (960, 1620):
        // it starts there and slides down to 540. Out swaps the two ends.
        const glm::vec2 q = p + offsets[static_cast<int>(entranceDirection)];
        const bool in = entranceOrientation == EntranceOrientation::In;
        const glm::vec2 from = in ? q : p, to = in ? p : q;
        entering_ = gameObject().getComponent<engine::RectTransform>();
        // Read before setPosition() below moves the element away; update() needs the resting
        // place, not the start of the slide.
        if (engine::RectTransform* rect = entering_.get()) restAnchored_ = rect->anchoredPosition();
        entranceScreen_ = {engine::Screen::width(), engine::Screen::height()};
        t.setPosition({from, 0.0f});
        tweener_ = engine::tween::moveTo(t, {to, 0.0f}, duration);
        setCofig();
        break;
    }
    case TypeAnimation::Transition: {
        const bool x = transitionOrientation == OrientationType::X;
        if (!x && transitionOrientation != OrientationType::Y) return;
        const glm::vec3 p = t.localPosition();
        const float s = invertedInit ? -1.0f : 1.0f;
        // With x = 100 and a range of 40, the first leg ends at 120 and the main tween then runs
        // from 120 to 80, so the swing is centred on the starting place. invertedInit goes to 80
        // first.
        const float end = (x ? p.x : p.y) + s * transitionRange * 0.5f;
        // Half the distance in half the time keeps the average speed of the main tween.
        const float half = duration * 0.5f;
        (x ? engine::tween::localMoveX(t, end, half) : engine::tween::localMoveY(t, end, half))
            .setEase(ease)
            .onComplete(x ? engine::Callback<>(this, &AnimateUI::continueTransitionAnimX)
                          : engine::Callback<>(this, &AnimateUI::continueTransitionAnimY));
        break;
    }
    case TypeAnimation::Rotation:
        tweener_ = engine::tween::rotateTo(t, {0.0f, 0.0f, t.localPosition().z + rotationRange}, duration, rotateMode);
        setCofig();
        break;
    case TypeAnimation::Scale:
        tweener_ = engine::tween::scaleTo(t, scale, duration);
        setCofig();
        break;
    }
}

void AnimateUI::update() {
    engine::RectTransform* rect = entering_.get();
    if (!rect) return;
    // Once the entrance is over there is nothing to correct, so the watch is dropped and later
    // size changes are left to the layout.
    if (!tweener_.isActive() || tweener_.isComplete()) {
        entering_ = {};
        return;
    }
    if (entranceScreen_ == glm::ivec2(engine::Screen::width(), engine::Screen::height())) return;
    // The entrance's ends belong to the old screen: back to the resting place, which the
    // layout keeps for the new one.
    const bool slidingIn = entranceOrientation == EntranceOrientation::In && tweener_.isPlaying() && !repeat;
    // Killed before the element is put back, or the old tween would go on moving it towards the
    // old screen's ends. setUp() below then starts from the restored place and sets entering_
    // again.
    tweener_.kill();
    entering_ = {};
    rect->setAnchoredPosition(restAnchored_);
    if (slidingIn)
        isComplete(); // as if it had arrived: enabling the element again replays it
    else
        setUp();
}

void AnimateUI::continueTransitionAnimX() { continueTransition(true); }
void AnimateUI::continueTransitionAnimY() { continueTransition(false); }

void AnimateUI::continueTransition(bool x) {
    engine::Transform& t = transform();
    const float c = x ? t.localPosition().x : t.localPosition().y;
    // The first turn, between the two tweens, is mirrored here; the step callback below handles
    // the turns of the main tween.
    invertSprite();
    const float back = invertedInit ? 1.0f : -1.0f;
    const float end = c + back * transitionRange;
    tweener_ = x ? engine::tween::localMoveX(t, end, duration) : engine::tween::localMoveY(t, end, duration);
    tweener_.onStepComplete(engine::Callback<>(this, &AnimateUI::invertSprite));
    setCofig();
}

void AnimateUI::invertSprite() {
    if (!transitionBackEffect) return;
    engine::Transform& t = transform();
    glm::vec3 e = t.eulerAngles();
    // Moving along x mirrors about the y axis, and moving along y about the x axis. An angle other
    // than 0 or 180, such as 90, becomes 0.
    if (transitionOrientation == OrientationType::X)
        e.y = isZero(e.y) ? 180.0f : 0.0f;
    else
        e.x = isZero(e.x) ? 180.0f : 0.0f;
    t.setEulerAngles(e);
}

void AnimateUI::isComplete() { runAgain_ = true; }
