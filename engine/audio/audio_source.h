#pragma once
// A sound emitter on a scene object: plays one clip at a time on its own mixer voices, so
// dozens of sources sound together and restarting one never cuts another. Each source has
// two voices (each a pair, see below; the mixer is asked for 4096), made when the source is
// created and freed when
// it is destroyed; a clip assigned during a frame is handed to the mixer at the end of that
// frame, so play() itself only rewinds and starts.
//
// Nothing is ever cut: stop() (and disabling, and play() without a clip) fades the sound
// out over one mixing step (about 5 ms); play() while the clip sounds fades the old sound
// out on one voice while the new one starts on the other, at the same output sample as
// any play (the onset is not delayed). A source that goes away hands its sounding voice
// to the audio system, which fades it out before deleting it.
//
// A mono clip has a place between the two speakers (`pan`, equal power: as the sound moves
// to one side that channel rises as much as the other falls, so its loudness stays the
// same); in the middle, the default, it plays at its own level on both channels. A source
// can take its place from where its object stands on the screen (`panFromScreen`), gently
// enough that a phone's single speaker, which sums the two channels, loses at most 0.7 dB.
// Voices are made in pairs, one on each side, so a place costs no copy of the samples. A
// stereo clip, and a streamed one (songs and music, which stay in the middle), plays as it
// is. No distance.
//
// A long clip (AudioClip::streamed()) plays from its file through a stream of the voice's
// own (ClipStream), made at its first play on that voice: everything above holds for it
// the same way, and the output is the same, sample for sample, as for a clip decoded whole.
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
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;
namespace detail {
class ClipStream;
}

class AudioSource : public Behaviour {
public:
    AudioSource();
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
    /// Place between the speakers: -1 left, 0 the middle, 1 right (kept within -1..1).
    /// Applied like `volume`, so a sounding note moves with it. Mono clips only.
    float pan = 0.0f;
    /// Every play() first sets `pan` from where the object stands across the screen (the
    /// main camera's view): kScreenPanSpread at its right edge, -kScreenPanSpread at its
    /// left. Without a camera `pan` stays as it is.
    bool panFromScreen = false;
    /// The widest place a screen position gives: at 0.5 the far channel is 5.3 dB under the
    /// near one, and the sum of both channels (one speaker) is 0.7 dB under the middle's.
    static constexpr float kScreenPanSpread = 0.5f;

    /// Gains of the left and right channel at place `pan`: equal power (left² + right² = 2),
    /// exactly 1 and 1 in the middle.
    struct PanGains {
        float left = 1.0f, right = 1.0f;
    };
    static PanGains panGains(float pan);

    /// Starts the clip from its beginning, restarting it when it is already sounding.
    /// Nothing sounds without a clip or while disabled. Allocates nothing.
    void play();
    /// Cuts whatever sounds and starts the clip from its beginning, in one call (an
    /// instrument key's press). Like play() (the old sound fades out under the new start),
    /// but the trace shows the cut: "audio.stop" when the source was sounding, then
    /// "audio.play". Allocates nothing.
    void restart();
    /// Stops the sound: isPlaying() is false at once and the output fades out within one
    /// mixing step.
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
    /// Engine-internal (AudioSystem): tops up the streams of long clips that are playing.
    void feedStreams();
    bool hasActiveStream() const;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    AudioSystem* findSystem() const;
    bool ensureVoice();
    /// Applies the fields to the current voice (unless it is fading out); `force` applies
    /// them all, as for a voice just taken up.
    void applyAll(bool force = false);
    void releaseVoice();
    /// Whether voice i is playing in the mixer (fading or not). Needs voiceReady().
    bool voicePlaying(int i) const;
    /// Starts fading voice i out (its gain ramps to 0 over the next mixing step).
    void fadeOut(int i);
    /// Stops the voices whose fade-out has been mixed.
    void finishFades();
    /// Whether the voice exists on an open device; that device is then the current one, so
    /// calls on the voice may follow.
    bool voiceReady() const;
    /// Stops the voice (when there is one) and the silent stand-in.
    void silence();
    /// Stops voice i at once (and detaches its stream, if any).
    void stopVoice(int i);
    /// Whether voice i plays a long clip from its stream.
    bool streaming(int i) const;
    double unscaledNow() const;
    /// panFromScreen: `pan` from the object's place on the screen.
    void placeFromScreen();
    std::string_view soundingClipName() const;

    mutable AudioSystem* system_ = nullptr;
    // Two OpenAL sources (0 = none); current_ is the one play() last started. Each has a
    // partner on the right-hand side that plays a mono clip with it (paired_).
    unsigned voices_[2] = {0, 0};
    unsigned partners_[2] = {0, 0};
    bool paired_[2] = {false, false};
    int current_ = 0;
    std::shared_ptr<AudioClip> bound_[2]; // the clip attached to each voice
    std::unique_ptr<detail::ClipStream> streams_[2]; // each voice's stream, once it played a long clip
    bool fading_[2] = {false, false};
    std::uint64_t fadeMark_[2] = {0, 0}; // AudioSystem::mixedFrames() when the fade began
    std::uint64_t startMark_ = 0;         // ... and when the current voice last started
    float appliedGain_ = -1.0f, appliedPitch_ = -1.0f, appliedPan_ = 2.0f;
    int appliedLoop_ = -1;
    std::int64_t startFrame_ = -1;
    // Silent stand-in: playing from silentStart_ for silentLength_ s (< 0: until stopped).
    bool silentPlaying_ = false;
    double silentStart_ = 0, silentLength_ = 0;
};

} // namespace engine
