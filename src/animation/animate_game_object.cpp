/*
 * Plays one tween on its own object, chosen by typeAnimation when the component starts: a swing
 * along one axis, a turn or a change of scale. Turn and scale make their tween at once and hand it
 * to setCofig() for the shared settings. The swing takes two stages: a half-length move out to one
 * side, whose completion callback starts the full-length move to the other side. Pause() and
 * Play() act on tweener_, which for a swing holds the second move.
 */
#include "src/animation/animate_game_object.h"

#include "engine/core/callback.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"

namespace {

// The enums are registered fields, so they can hold numbers that name no enumerator; these ranges
// are checked before a tween is built from them.
bool validEase(engine::Ease e) { return static_cast<int>(e) >= 0 && static_cast<int>(e) <= 35; }
bool validLoop(engine::LoopKind k) { return static_cast<int>(k) >= 0 && static_cast<int>(k) <= 2; }
bool validRotate(engine::RotateMode m) { return static_cast<int>(m) >= 0 && static_cast<int>(m) <= 3; }

} // namespace

void AnimateGameObject::registerType() {
    engine::registerType<AnimateGameObject>("AnimateGameObject")
        .field("typeAnimation", &AnimateGameObject::typeAnimation)
        .field("ease", &AnimateGameObject::ease)
        .field("duration", &AnimateGameObject::duration)
        .field("delay", &AnimateGameObject::delay)
        .field("repeat", &AnimateGameObject::repeat)
        .field("playInit", &AnimateGameObject::playInit)
        .field("infinite", &AnimateGameObject::infinite)
        .field("loops", &AnimateGameObject::loops)
        .field("localAnimation", &AnimateGameObject::localAnimation)
        .field("loopType", &AnimateGameObject::loopType)
        .field("invertedInit", &AnimateGameObject::invertedInit)
        .field("transitionRange", &AnimateGameObject::transitionRange)
        .field("transitionOrientation", &AnimateGameObject::transitionOrientation)
        .field("scale", &AnimateGameObject::scale)
        .field("rotationRange", &AnimateGameObject::rotationRange)
        .field("rotateMode", &AnimateGameObject::rotateMode)
        .method("Pause", &AnimateGameObject::Pause)
        .method("Play", &AnimateGameObject::Play);
}

void AnimateGameObject::Pause() { tweener_.pause(); }

// Starts from the beginning rather than going on from where Pause() stopped. Auto-kill is turned
// off so that a finished tween is kept and can be played again.
void AnimateGameObject::Play() { tweener_.play().setAutoKill(false).restart(); }

// Works on tweener_, so it has to be assigned first.
void AnimateGameObject::setCofig() {
    tweener_.setEase(ease);
    // -1 loops without end. Without `repeat`, both `loops` and `loopType` are left unused.
    if (repeat) tweener_.setLoops(infinite ? -1 : loops, loopType);
    if (delay > 0.0f) tweener_.setDelay(delay);
    tweener_.setId("general_" + name());
    if (!playInit) tweener_.pause();
}

// Reads the position in the same space, local or world, that the move tweens write, so the end
// values built on it match.
float AnimateGameObject::current(bool x) const {
    const glm::vec3 p = localAnimation ? transform().localPosition() : transform().position();
    return x ? p.x : p.y;
}

void AnimateGameObject::start() {
    // Values outside their sets make nothing, rather than a tween nobody asked for.
    if (!validEase(ease) || !validLoop(loopType) || !validRotate(rotateMode)) return;
    engine::Transform& t = transform();
    const float s = invertedInit ? -1.0f : 1.0f;
    switch (typeAnimation) {
    case TypeAnimation::Transition: {
        const bool x = transitionOrientation == OrientationType::X;
        if (!x && transitionOrientation != OrientationType::Y) return;
        // Half the range to one side. From x = 2 with a range of 4 this goes to 4 (to 0 when
        // inverted), and the second move then covers the full 4 back to 0, so the swing is centred
        // on the starting place.
        const float end = current(x) + s * transitionRange * 0.5f;
        const float half = duration * 0.5f;
        engine::TweenHandle first = localAnimation ? (x ? engine::tween::localMoveX(t, end, half)
                                                        : engine::tween::localMoveY(t, end, half))
                                                   : (x ? engine::tween::moveX(t, end, half)
                                                        : engine::tween::moveY(t, end, half));
        // Only the ease is set on this move; the loops belong to the full swing that its
        // completion starts.
        first.setEase(ease).onComplete(x ? engine::Callback<>(this, &AnimateGameObject::continueTransitionAnimX)
                                         : engine::Callback<>(this, &AnimateGameObject::continueTransitionAnimY));
        break;
    }
    case TypeAnimation::Rotation:
        tweener_ = engine::tween::rotateTo(t, {0.0f, 0.0f, t.localPosition().z + rotationRange * s}, duration, rotateMode);
        setCofig();
        break;
    case TypeAnimation::Scale:
        // The target is `scale` itself; invertedInit plays no part here.
        tweener_ = engine::tween::scaleTo(t, scale, duration);
        setCofig();
        break;
    }
}

void AnimateGameObject::continueTransitionAnimX() { continueTransition(true); }
void AnimateGameObject::continueTransitionAnimY() { continueTransition(false); }

void AnimateGameObject::continueTransition(bool x) {
    engine::Transform& t = transform();
    // The opposite sign to the one in start(), since this move goes back across the centre.
    const float back = invertedInit ? 1.0f : -1.0f;
    // Read after the first move has ended, so the full range is measured from that side and not
    // from the starting place.
    const float end = current(x) + back * transitionRange;
    tweener_ = localAnimation ? (x ? engine::tween::localMoveX(t, end, duration) : engine::tween::localMoveY(t, end, duration))
                              : (x ? engine::tween::moveX(t, end, duration) : engine::tween::moveY(t, end, duration));
    setCofig();
}
