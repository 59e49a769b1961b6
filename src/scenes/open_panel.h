#pragma once
// OpenPanel: a button that shows a panel. A click on the button on its own object (one is
// added when there is none) activates `panel`, whose ModalAnimation then slides it in, and
// plays `sound`. Only clicks play it: showing the button again is silent.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Button;
} // namespace engine

class OpenPanel : public engine::Behaviour {
public:
    /// Registered as "OpenPanel": fields "panel", "sound"; method "ShowPanel".
    static void registerType();

    engine::Handle<engine::GameObject> panel;
    std::shared_ptr<engine::AudioClip> sound;

    /// Activates the panel and plays the sound.
    void ShowPanel();

    engine::Button* button() const { return button_.get(); }
    engine::AudioSource* audio() const { return audio_.get(); }

protected:
    void start() override;

private:
    engine::Handle<engine::AudioSource> audio_;
    engine::Handle<engine::Button> button_;
};
