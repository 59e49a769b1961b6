#pragma once
// The background music: one looping audio source on the manager's own scene object, kept
// across scene loads so the music never breaks when the screen changes. The first manager
// created becomes `instance`; a later one (from a scene loaded afterwards) removes itself
// and leaves the playing music alone. Music on/off is the source's own enabled flag and is
// remembered in the stored setting "music_model_config" (1 on, anything else off; missing
// reads as on).
//
// Trace: "music.play" (object, clip, fade), "music.stop" (object, clip, fade; emitted when the
// sound actually stops, so at the end of a fade-out), "music.enabled" (object, enabled).

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}

namespace Model {

class MusicManager : public engine::Behaviour {
public:
    /// Registered as "MusicManager": field "tracks"; methods "Play", "Stop", "setVolume",
    /// "playDefaultTrack", "playTrack" (the index; no fade), "mute", "enabled", "toggle".
    static void registerType();

    static constexpr const char* kSettingKey = "music_model_config";

    /// The process-wide manager; empty until the first one is created.
    static inline engine::Handle<MusicManager> instance;

    /// The selectable tracks, index 0 to n - 1.
    std::vector<std::shared_ptr<engine::AudioClip>> tracks;

    /// Starts the music, with a fade-in over `fadeDuration` seconds when it is not 0; does
    /// nothing while it is playing.
    void Play(float fadeDuration = 0.0f);
    /// Stops the music, with a fade-out when `fadeDuration` is not 0; does nothing while it
    /// is not playing.
    void Stop(float fadeDuration = 0.0f);
    /// Sets the source's volume and the nominal volume that fades return to.
    void setVolume(float volume);
    void playDefaultTrack(float fadeDuration = 0.0f);
    /// Puts track `index` on the source (an index at or past the end: the default track),
    /// then Play(fadeDuration). A playing source gets the new clip at its next start. A
    /// negative index is logged and changes nothing.
    void playTrack(int index, float fadeDuration = 0.0f);
    /// `tracks` plus the default track.
    int totalTracks() const { return static_cast<int>(tracks.size()) + 1; }
    void mute(bool active = true);
    /// Switches the music on or off and stores the choice; on starts it at once (and ends a
    /// fade-out under way, at the nominal volume).
    void enabled(bool isEnabled);
    bool isEnabled() const;
    /// enabled(!isEnabled()), for a music button.
    void toggle();

    /// playTrack(index) without a fade, for editor-wired events (they pass one argument).
    void playTrackAt(int index) { playTrack(index, 0.0f); }

    /// The source's nominal volume (what fades end on).
    float nominalVolume() const { return volume_; }
    /// The clip the source held in the scene when the manager was created.
    const std::shared_ptr<engine::AudioClip>& defaultTrack() const { return defaultTrack_; }

protected:
    void awake() override;

    /// The fade routines; subclasses may change the ramps.
    virtual engine::Routine fadeStop(float fadeDuration);
    virtual engine::Routine fadePlay(float fadeDuration);

private:
    void startSource(float fade);
    void stopSource(float fade);

    std::shared_ptr<engine::AudioClip> defaultTrack_;
    engine::Handle<engine::AudioSource> sound_;
    float volume_ = 1.0f;
};

} // namespace Model
