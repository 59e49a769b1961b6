#pragma once
// AnimateGameObject: one tween of a scene object configured in the scene (a back-and-forth
// transition in local or world coordinates, a rotation or a scale), made before the first
// frame, with pause and replay operations for buttons and events. Its tweens carry the id
// "general_" + the object's name.

#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_types.h"

class AnimateGameObject : public engine::Behaviour {
public:
    /// Registered as "AnimateGameObject" with every public field below and the methods
    /// "Pause" and "Play".
    static void registerType();

    enum class TypeAnimation : int { Transition = 0, Rotation = 1, Scale = 2 };
    friend constexpr auto enumValues(TypeAnimation) {
        return std::array{TypeAnimation::Transition, TypeAnimation::Rotation, TypeAnimation::Scale};
    }
    enum class OrientationType : int { X = 0, Y = 1 };
    friend constexpr auto enumValues(OrientationType) { return std::array{OrientationType::X, OrientationType::Y}; }

    TypeAnimation typeAnimation = TypeAnimation::Transition;
    engine::Ease ease = engine::Ease::Unset;
    float duration = 0.0f;
    float delay = 0.0f;
    bool repeat = false;
    bool playInit = true;
    bool infinite = false;
    int loops = 2;
    bool localAnimation = false;
    engine::LoopKind loopType = engine::LoopKind::Restart;
    bool invertedInit = false;
    float transitionRange = 0.0f;
    OrientationType transitionOrientation = OrientationType::X;
    float scale = 1.5f;
    float rotationRange = 0.0f;
    engine::RotateMode rotateMode = engine::RotateMode::Shortest;

    /// Pauses the main tween.
    void Pause();
    /// Plays the main tween again from its start (delay included), keeping it after it
    /// completes so that it can be replayed.
    void Play();

    /// The main tween (empty while a transition is in its first leg).
    const engine::TweenHandle& tweener() const { return tweener_; }

    void start() override;

private:
    void setCofig();
    void continueTransitionAnimX();
    void continueTransitionAnimY();
    void continueTransition(bool x);
    float current(bool x) const;

    engine::TweenHandle tweener_;
};
