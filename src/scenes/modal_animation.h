#pragma once
// ModalAnimation: a panel that slides in from one side of the screen when it appears and
// out towards a side when hide() is called, then deactivates itself. Positions are world
// positions; on a screen-space canvas a world unit is one pixel, so the off-screen offsets
// are the screen's width and height in pixels. Only x and y move; z is always set to 0.
// The exit always eases with curve 33 (flash in), whatever exitEase holds. hide() during the
// entrance ends the entrance and leaves from the resting place.
//
// A panel laid out by a RectTransform keeps its resting place in layout terms (its anchored
// position when it first appeared), so that after the screen changes size (a window resized,
// a phone turned) it still comes to rest, and comes back, where the new layout puts it; and a
// slide that is under way when the screen changes size ends at once (an entrance at its place,
// an exit hidden), as its ends belonged to the old screen.

#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_types.h"

namespace engine {
class AudioSource;
class RectTransform;
}

class ModalAnimation : public engine::Behaviour {
public:
    enum class AnimationDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    friend constexpr auto enumValues(AnimationDirection) {
        return std::array{AnimationDirection::Top, AnimationDirection::Right, AnimationDirection::Bottom,
                          AnimationDirection::Left};
    }

    /// Registered as "ModalAnimation": fields "delay", "enterEase", "enterDirection",
    /// "enterDuration", "enterSound", "exitEase", "exitDirection", "exitDuration",
    /// "exitSound", "onCompleteExit"; method "hide".
    static void registerType();

    /// The curve every exit uses.
    static constexpr engine::Ease kExitEase = engine::Ease::InFlash;

    /// Seconds before the entrance moves (used when greater than 0).
    float delay = 0.0f;
    engine::Ease enterEase = engine::Ease::Unset;
    AnimationDirection enterDirection = AnimationDirection::Top;
    float enterDuration = 0.5f;
    std::shared_ptr<engine::AudioClip> enterSound;
    /// Kept beside the other exit settings; the exit does not read it.
    engine::Ease exitEase = engine::Ease::Unset;
    AnimationDirection exitDirection = AnimationDirection::Top;
    float exitDuration = 0.5f;
    std::shared_ptr<engine::AudioClip> exitSound;
    /// Fired when the panel has left the screen, just before it is deactivated.
    engine::Event onCompleteExit;

    /// Slides the panel out towards exitDirection and deactivates it.
    void hide();

    /// `position` moved one screen away towards that side.
    static glm::vec2 getNewPosition(glm::vec2 position, AnimationDirection animDirection);

    glm::vec2 restingPosition() const { return transformPositionOrigin_; }
    const engine::TweenHandle& tweener() const { return tweener_; }
    bool runAgain() const { return runAgain_; }

protected:
    void start() override;
    void onEnable() override;
    void update() override;

private:
    void show();
    void isEntranceComplete();
    void forceHide();
    void placeAt(glm::vec2 p);
    /// Where the panel rests now: for a laid-out panel, its resting anchored position seen in
    /// the current layout (the panel itself stays where it is); otherwise the stored origin.
    glm::vec2 restingWorld();
    void slide(engine::TweenHandle tween, bool entrance);

    engine::Handle<engine::AudioSource> enterAudio_;
    engine::Handle<engine::AudioSource> exitAudio_;
    engine::TweenHandle tweener_;
    bool runAgain_ = false;
    glm::vec2 transformPositionOrigin_{0.0f};
    engine::Handle<engine::RectTransform> rect_;
    glm::vec2 restAnchored_{0.0f};
    glm::ivec2 slideScreen_{0}; // the screen size the running slide was made for
    bool entering_ = false;     // the running slide is the entrance
};
