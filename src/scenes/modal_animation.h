#pragma once
// ModalAnimation: a panel that slides in from one side of the screen when it appears and
// out towards a side when hide() is called, then deactivates itself. Positions are world
// positions; on a screen-space canvas a world unit is one pixel, so the off-screen offsets
// are the screen's width and height in pixels. Only x and y move; z is always set to 0.
// The exit always eases with curve 33 (flash in), whatever exitEase holds.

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
}

class ModalAnimation : public engine::Behaviour {
public:
    enum class AnimationDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };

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

private:
    void show();
    void isEntranceComplete();
    void forceHide();
    void placeAt(glm::vec2 p);

    engine::Ref<engine::AudioSource> enterAudio_;
    engine::Ref<engine::AudioSource> exitAudio_;
    engine::TweenHandle tweener_;
    bool runAgain_ = false;
    glm::vec2 transformPositionOrigin_{0.0f};
};
