#pragma once
// Small touch widgets on top of the UI's pointer events and the touch targets:
//
// TouchButtonExtend: a press state from pointer events. On a UI element (an object with a
// RectTransform) a pointer down sets `pressed` and fires onPressBegan; lifting or leaving
// the element ends it (onPressEnded); coming back does not press it again. On an object
// with a 2D collider a pointer down sets `istouching` (onPressBegan) and the lift always
// ends it (onPressEnded). Every frame onPressed fires once per active state.
//
// TGOScaleAnimation: every press of the TouchGameObject on its object punches the scale
// to `scale` and back (0.25 s out, 0.25 s back, sine in-out, always from the resting
// scale) and plays its sound from the start. It takes over that target's began and ended
// callbacks.
//
// ButtonWorld: a button in the world (pressed through its collider, not a UI element).
// A press plays its sound, gives feedback by `type` (SpriteSwap: the pressed sprite while
// held; ScaleAnimation: a scale punch; AnimatedSkeleton: the skeleton plays "button", then
// "idle") and fires onTouched `time` seconds later (never within the press itself). While
// a skeleton button plays its action, the lock shared by every world button
// (corrutineFinished) is clear and every press is ignored; lifts still put the normal
// sprite back. Presses that land on the UI are ignored.

#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/pointer_events.h"
#include "src/input/touch_game_object.h"

class TouchButtonExtend : public engine::Behaviour,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerEnterHandler,
                          public engine::PointerExitHandler {
public:
    /// Registered as "TouchButtonExtend": onPressed, onPressBegan, onPressEnded.
    static void registerType();

    bool pressed = false;
    bool istouching = false;
    engine::Event onPressed;
    engine::Event onPressBegan;
    engine::Event onPressEnded;

    void update() override;
    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
    void onPointerEnter(engine::PointerEventData& data) override;
    void onPointerExit(engine::PointerEventData& data) override;

private:
    bool onUi() const;
    void uiRelease();
};

class TGOScaleAnimation : public engine::Behaviour {
public:
    /// Registered as "TGOScaleAnimation": scale, audioSource.
    static void registerType();

    float scale = 1.2f;
    engine::Handle<engine::AudioSource> audioSource;
    glm::vec3 originalScale{1.0f};
    engine::Handle<TouchGameObject> touchGameObject;

    void start() override;

private:
    void touchBegan(int touchFingerId, glm::vec2 touchPosition);
    void toucEnded(int touchFingerId, glm::vec2 touchPosition);
};

class ButtonWorld : public engine::Behaviour, public engine::PointerDownHandler, public engine::PointerUpHandler {
public:
    /// Registered as "ButtonWorld": type, scale, time, pressedSprite, onTouched.
    static void registerType();

    enum class TypeButtonWorld { None = 0, SpriteSwap = 1, ScaleAnimation = 2, AnimatedSkeleton = 3 };
    friend constexpr auto enumValues(TypeButtonWorld) {
        return std::array{TypeButtonWorld::None, TypeButtonWorld::SpriteSwap, TypeButtonWorld::ScaleAnimation,
                          TypeButtonWorld::AnimatedSkeleton};
    }

    TypeButtonWorld type = TypeButtonWorld::None;
    float scale = 1.2f;
    float time = 0.0f;
    std::shared_ptr<engine::Sprite> pressedSprite;
    engine::Event onTouched;
    glm::vec3 originalScale{1.0f};
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    std::shared_ptr<engine::Sprite> normalSprite;
    engine::Handle<engine::AudioSource> Audio;

    /// The press lock shared by every world button: presses count only while it is true.
    static inline bool corrutineFinished = true;

    /// Waits `time` seconds, ends a skeleton button's animation, then fires onTouched.
    engine::Routine action();

    void start() override;
    void onDisable() override;
    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;

private:
    bool IsPointerOverUIObject() const;
    /// Plays an animation on the object's SkeletonAnimation; false (logged) without one.
    bool setSkeletonAnimation(const std::string& animation);
    bool holdsLock_ = false; // this button cleared the lock and has not yet set it again
};
