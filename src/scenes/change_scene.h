#pragma once
// ChangeScene: moves the app to the scene named `sceneName` when its object's button is
// clicked or when code calls load(), optionally behind a FadeTransition curtain: the
// curtain closes, the scene changes while the screen is covered, and the curtain opens
// again in the new scene. Before its first frame it makes its own copy of the curtain
// template `fade` at the top of the scene, so the template itself is never used.
// A `sceneName` that names no scene of the list is logged once; the app stays where it is
// and the curtain, closed by then, opens again over it (ready for the next click).

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Button;
} // namespace engine
class FadeTransition;

class ChangeScene : public engine::Behaviour {
public:
    /// Registered as "ChangeScene": fields "sceneName", "runOnClick", "hasFadeTransition",
    /// "fade", "beforeChange", "sound"; methods "load" (no argument) and "loadScene" (the
    /// scene name).
    static void registerType();

    static constexpr const char* kNoCurtain = "Add FadeTransition obj, or unselect hasFadeTransition";

    std::string sceneName;
    /// A click on the object's button starts the change.
    bool runOnClick = true;
    bool hasFadeTransition = false;
    /// The curtain template; replaced before the first frame by this component's own copy.
    engine::Handle<FadeTransition> fade;
    /// Fired immediately before the scene is changed.
    engine::Event beforeChange;
    /// Played when the change starts; none means silence.
    std::shared_ptr<engine::AudioClip> sound;

    /// Starts the change to sceneName: behind the curtain when there is one, else at once;
    /// then plays the sound.
    void load();
    /// Sets sceneName, then load().
    void load(const std::string& name);

    engine::AudioSource* audio() const { return audio_.get(); }
    engine::Button* button() const { return button_.get(); }

protected:
    void start() override;

private:
    /// Fires beforeChange, then asks for the scene.
    void LoadScene();
    /// The click action: the curtain's fade (or the change at once), then the sound.
    void clicked();
    void playSound();

    engine::Handle<engine::AudioSource> audio_;
    engine::Handle<engine::Button> button_;
};
