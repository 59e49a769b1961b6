#pragma once
// A sound emitter on a scene object: plays one clip at a time on its own mixer voice, so
// dozens of sources sound together and restarting one never cuts another. The voice is
// made when the source is created (the mixer is asked for 1024) and freed when it is
// destroyed; a clip assigned during a frame is handed to the mixer at the end of that
// frame, so play() itself only rewinds and starts.
//
// Every clip plays at its own level on both output channels (no panning, no distance).
//
// The fields are applied to a sounding voice at the end of every frame, so writing
// `pitch` or `volume` directly (a tween, an editor event) bends a note that is playing;
// setPitch/setVolume apply at once. Changing `clip` takes effect at the next play().
//
// Disabled or inactive sources are silent: disabling stops the sound, and play() does
// nothing while disabled.
//
// Without an audio output (no AudioSystem in the world, or a device that failed to open)
// every call is accepted and nothing sounds; isPlaying() then reports true until the
// clip's length (divided by the pitch) has passed in unscaled game time, or until stop()
// for a looping source, so code that waits for a sound to end behaves as with sound.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    /// The clip that play() starts (shared with every other user of the clip).
    std::shared_ptr<AudioClip> clip;
    /// Linear gain, 0..1.
    float volume = 1.0f;
    /// Playback rate and pitch factor (1 = as recorded; 0.5 = an octave down). Kept
    /// within 0.01..10 when applied.
    float pitch = 1.0f;
    bool loop = false;
    /// Silences the source without stopping it.
    bool mute = false;
    /// Starts the clip whenever the source becomes enabled and active (on creation, and
    /// again after being disabled or deactivated).
    bool playOnAwake = true;

    /// Starts the clip from its beginning, restarting it when it is already sounding.
    /// Nothing sounds without a clip or while disabled. Allocates nothing.
    void play();
    /// Cuts whatever sounds and starts the clip from its beginning, in one call (an
    /// instrument key's press). Like play(), but the trace shows the cut: "audio.stop" when
    /// the source was sounding, then "audio.play". Allocates nothing.
    void restart();
    /// Stops the sound at once.
    void stop();
    bool isPlaying() const;
    void setVolume(float v);
    void setPitch(float p);

    /// Headless (loopback) output: the rendered output frame at which the latest play()
    /// starts sounding (AudioSystem::renderedFrames() at the call); -1 before any play or
    /// with another kind of output.
    std::int64_t startFrame() const { return startFrame_; }

    static void registerType();

    /// Engine-internal (AudioSystem): pushes changed fields to the voice; drops the voice.
    void syncVoice();
    void systemClosing();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    AudioSystem* findSystem() const;
    bool ensureVoice();
    void applyAll();
    void releaseVoice();
    /// Whether the voice exists on an open device; that device is then the current one, so
    /// calls on the voice may follow.
    bool voiceReady() const;
    /// Stops the voice (when there is one) and the silent stand-in.
    void silence();
    double unscaledNow() const;

    mutable AudioSystem* system_ = nullptr;
    unsigned voice_ = 0; // OpenAL source name; 0 = none
    std::shared_ptr<AudioClip> bound_; // the clip attached to the voice
    float appliedGain_ = -1.0f, appliedPitch_ = -1.0f;
    int appliedLoop_ = -1;
    std::int64_t startFrame_ = -1;
    // Silent stand-in: playing from silentStart_ for silentLength_ s (< 0: until stopped).
    bool silentPlaying_ = false;
    double silentStart_ = 0, silentLength_ = 0;
};

} // namespace engine
