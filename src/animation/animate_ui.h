#pragma once
// AnimateUI: one tween of a UI element configured in the scene: an entrance that slides it in
// from (or out to) one screen edge, a back-and-forth transition (optionally mirrored at every
// turn), a rotation or a scale pulse. Made before the first frame; a non-repeating one that
// has completed is made again each time the element is enabled (an entrance slides in
// again). Its tweens carry the id "general_ui_" + the object's name.
//
// It works on the element's Transform, which the UI's RectTransform follows: on a
// screen-space canvas world positions are screen pixels, so an entrance moves one screen
// width or height. Those positions are worked out for the screen of the moment, so when the
// screen changes size under an entrance that has not finished (a phone turned, a window
// resized), the element goes back to its resting place in the new layout: an entrance that
// was sliding in ends there at once; one still waiting for play(), sliding out or repeating
// is made again for the new screen.

#include <array>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_types.h"

namespace engine {
class RectTransform;
}

class AnimateUI : public engine::Behaviour {
public:
    /// Registered as "AnimateUI" with every public field below and the methods "stop" and
    /// "play".
    static void registerType();

    enum class TypeAnimation : int { Entrance = 0, Transition = 1, Rotation = 2, Scale = 3 };
    friend constexpr auto enumValues(TypeAnimation) {
        return std::array{TypeAnimation::Entrance, TypeAnimation::Transition, TypeAnimation::Rotation,
                          TypeAnimation::Scale};
    }
    enum class EntranceDirection : int { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    friend constexpr auto enumValues(EntranceDirection) {
        return std::array{EntranceDirection::Top, EntranceDirection::Right, EntranceDirection::Bottom,
                          EntranceDirection::Left};
    }
    enum class EntranceOrientation : int { In = 0, Out = 1 };
    friend constexpr auto enumValues(EntranceOrientation) {
        return std::array{EntranceOrientation::In, EntranceOrientation::Out};
    }
    enum class OrientationType : int { X = 0, Y = 1 };
    friend constexpr auto enumValues(OrientationType) { return std::array{OrientationType::X, OrientationType::Y}; }

    TypeAnimation typeAnimation = TypeAnimation::Entrance;
    engine::Ease ease = engine::Ease::Unset;
    float duration = 0.0f;
    float delay = 0.0f;
    bool playInit = false;
    bool repeat = false;
    bool infinite = false;
    int loops = 2;
    engine::LoopKind loopType = engine::LoopKind::Restart;
    bool invertedInit = false;
    EntranceDirection entranceDirection = EntranceDirection::Top;
    EntranceOrientation entranceOrientation = EntranceOrientation::In;
    OrientationType transitionOrientation = OrientationType::X;
    float transitionRange = 0.0f;
    bool transitionBackEffect = false;
    float scale = 1.5f;
    float rotationRange = 0.0f;
    engine::RotateMode rotateMode = engine::RotateMode::Shortest;

    /// Pauses the main tween.
    void stop();
    /// Plays the main tween again from its start (delay included), keeping it after it
    /// completes so that it can be replayed.
    void play();

    const engine::TweenHandle& tweener() const { return tweener_; }
    /// A non-repeating main tween has completed: enabling the element plays it again.
    bool runAgain() const { return runAgain_; }

    void start() override;
    void onEnable() override;
    void update() override;

private:
    void setUp();
    void setCofig();
    void continueTransitionAnimX();
    void continueTransitionAnimY();
    void continueTransition(bool x);
    void invertSprite();
    void isComplete();

    engine::TweenHandle tweener_;
    bool runAgain_ = false;
    bool started_ = false;
    // An entrance under way on a laid-out element: its resting place in layout terms and
    // the screen its positions were worked out for.
    engine::Handle<engine::RectTransform> entering_;
    glm::vec2 restAnchored_{0.0f};
    glm::ivec2 entranceScreen_{0};
};
