/*
 * Turns pointer and touch events into button behaviour: a held state that repeats an event every
 * frame, a scale punch, and a world button that answers after a delay. The start methods capture
 * resting values such as the scale and the normal sprite, and the press handlers rely on them.
 * World buttons share one static lock: a skeleton button clears it on a press, and either its
 * routine or onDisable sets it again.
 */
#include "src/input/touch_widgets.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"


// TouchButtonExtend ---------------------------------------------------------------------------

void TouchButtonExtend::registerType() {
    engine::registerType<TouchButtonExtend>("TouchButtonExtend")
        .field("onPressed", &TouchButtonExtend::onPressed)
        .field("onPressBegan", &TouchButtonExtend::onPressBegan)
        .field("onPressEnded", &TouchButtonExtend::onPressEnded);
}

// Asked anew at each down, up and exit, since the answer picks which flag, pressed or istouching,
// the event works on.
bool TouchButtonExtend::onUi() const { return getComponent<engine::RectTransform>() != nullptr; }

void TouchButtonExtend::update() {
    if (pressed) onPressed.invoke();
    if (istouching) onPressed.invoke();
}

// A pointer that leaves the element and then lifts can come here twice, from onPointerExit and
// from onPointerUp. The check makes the second call do nothing, so onPressEnded fires once per
// press. The flag is cleared first, so a listener already sees the button as released.
void TouchButtonExtend::uiRelease() {
    if (!pressed) return;
    pressed = false;
    onPressEnded.invoke();
}

void TouchButtonExtend::onPointerDown(engine::PointerEventData&) {
    if (onUi()) {
        pressed = true;
    } else {
        istouching = true;
    }
    onPressBegan.invoke();
}

void TouchButtonExtend::onPointerUp(engine::PointerEventData&) {
    if (onUi()) {
        uiRelease();
        return;
    }
    istouching = false;
    onPressEnded.invoke();
}

void TouchButtonExtend::onPointerEnter(engine::PointerEventData&) {}

void TouchButtonExtend::onPointerExit(engine::PointerEventData&) {
    if (onUi()) uiRelease();
}

// TGOScaleAnimation ---------------------------------------------------------------------------

void TGOScaleAnimation::registerType() {
    engine::registerType<TGOScaleAnimation>("TGOScaleAnimation")
        .field("scale", &TGOScaleAnimation::scale)
        .field("audioSource", &TGOScaleAnimation::audioSource);
}

void TGOScaleAnimation::start() {
    // Taken before the callbacks below are registered, so a press during a running punch still
    // starts from the resting size and repeated presses do not add up.
    originalScale = transform().localScale();
    touchGameObject = getComponent<TouchGameObject>();
    TouchGameObject* target = touchGameObject.get();
    if (!target) {
        engine::Log::error("{}: TGOScaleAnimation needs a TouchGameObject on the same object", name());
        return;
    }
    target->onTouchBegan(TouchEventCallback(this, &TGOScaleAnimation::touchBegan));
    target->onTouchEnded(TouchEventCallback(this, &TGOScaleAnimation::toucEnded));
}

void TGOScaleAnimation::touchBegan(int, glm::vec2) {
    engine::tween::punchScale(transform(), originalScale, scale);
    if (auto* source = audioSource.get()) source->restart();
}

void TGOScaleAnimation::toucEnded(int, glm::vec2) {}

// ButtonWorld ---------------------------------------------------------------------------------

void ButtonWorld::registerType() {
    engine::registerType<ButtonWorld>("ButtonWorld")
        .field("type", &ButtonWorld::type)
        .field("scale", &ButtonWorld::scale)
        .field("time", &ButtonWorld::time)
        .field("pressedSprite", &ButtonWorld::pressedSprite)
        .field("onTouched", &ButtonWorld::onTouched);
}

void ButtonWorld::start() {
    if (auto* sr = getComponent<engine::SpriteRenderer>()) {
        spriteRenderer = sr;
        normalSprite = sr->sprite();
    }
    if (auto* source = getComponent<engine::AudioSource>()) Audio = source;
    originalScale = transform().localScale();
}

void ButtonWorld::onDisable() {
    // A skeleton button whose action cannot finish (its object deactivated or destroyed)
    // gives the lock back, or no world button would ever answer again.
    if (holdsLock_) {
        // Only the button that cleared the shared lock gives it back; disabling another button
        // meanwhile leaves it clear.
        holdsLock_ = false;
        corrutineFinished = true;
    }
}

bool ButtonWorld::IsPointerOverUIObject() const {
    engine::UiSystem* ui = gameObject().world().findService<engine::UiSystem>();
    return ui && ui->isPointerOverUi(glm::vec2(engine::Input::mousePosition()));
}

bool ButtonWorld::setSkeletonAnimation(const std::string& animation) {
    if (auto* skeleton = getComponent<engine::SkeletonAnimation>()) {
        skeleton->setAnimationName(animation);
        return true;
    }
    engine::Log::error("{}: ButtonWorld of style AnimatedSkeleton has no SkeletonAnimation to play \"{}\"", name(),
                       animation);
    return false;
}

void ButtonWorld::onPointerDown(engine::PointerEventData&) {
    if (!corrutineFinished || IsPointerOverUIObject()) return;
    if (auto* source = Audio.get()) source->play();
    if (type == TypeButtonWorld::ScaleAnimation) engine::tween::punchScale(transform(), originalScale, scale);
    if (type == TypeButtonWorld::AnimatedSkeleton) {
        engine::tween::killTweensOf(transform());
        setSkeletonAnimation("button");
        // Cleared even when no skeleton was found to play, because the routine started below sets
        // it again either way.
        corrutineFinished = false;
        holdsLock_ = true;
    }
    // Depends on pressedSprite alone, so a button of any type swaps its sprite once one is set.
    if (pressedSprite) {
        if (auto* sr = spriteRenderer.get()) sr->setSprite(pressedSprite);
    }
    startRoutine("action", action());
}

void ButtonWorld::onPointerUp(engine::PointerEventData&) {
    if (!pressedSprite) return;
    if (auto* sr = spriteRenderer.get()) sr->setSprite(normalSprite);
}

// With time 0.5, a skeleton button goes back to "idle" after 0.5 s and fires onTouched after about
// 0.7 s; the other types fire after 0.5 s. The lock is returned before onTouched, so a listener
// that disables this button leaves onDisable nothing to give back.
engine::Routine ButtonWorld::action() {
    co_await engine::waitForSeconds(time);
    if (type == TypeButtonWorld::AnimatedSkeleton) {
        setSkeletonAnimation("idle");
        co_await engine::waitForSeconds(0.2);
        corrutineFinished = true;
        holdsLock_ = false;
    }
    onTouched.invoke();
}
