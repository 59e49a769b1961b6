#pragma once
// The audio service: one OpenAL Soft mixer (a loopback device and its context) per world,
// and one mix stage that both outputs share.
//
// Output kinds:
//  - Device: the default (or a named) sound device through SDL's audio output; its audio
//    thread asks for one period of samples at a time, and the mix stage renders them.
//  - Loopback: no sound card; every endFrame mixes exactly the frame's share of samples
//    (float32 stereo at the settings' rate; fractions carry over, so 60 fps at 48 kHz gives
//    800 frames per frame) into memory, for tests, benchmarks and --record-audio.
//  - None: silent on purpose.
// The mix stage renders in steps of at most one period (so a gain change, and with it every
// fade of a stopped or restarted voice, ramps over one period: about 5 ms) and ends with
// the master limiter (MasterLimiter: a -1 dBFS ceiling without look-ahead). Both outputs
// therefore sound the same, sample for sample.
// A device that cannot be opened is logged in one line and the world runs silent: audio
// sources keep their state (see AudioSource) and nothing crashes.
//
// Audio sources find this service through their world; it outlives every component.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_settings.h"
#include "engine/audio/master_limiter.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/system.h"

namespace engine {

namespace detail {
struct AlDevice;
class ClipStream;
}
class AudioSource;
class GameObject;

enum class AudioOutput { Device, Loopback, None };

class AudioSystem : public System {
public:
    using Capture = std::function<void(const float* interleaved, std::size_t frames)>;

    /// Opens the output. `deviceName` picks a device by its OpenAL name (Device output
    /// only; empty: the default device). Failures are logged and leave the system silent.
    explicit AudioSystem(AudioOutput output = AudioOutput::Loopback, AudioSettings settings = {},
                         std::string deviceName = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Whether sound is being produced (a device or the loopback is open).
    bool hasOutput() const { return static_cast<bool>(device_); }
    /// The output is gone (a sound device unplugged; the system checks its device every
    /// frame and calls this itself): every source falls silent, the output is closed and
    /// the world goes on without sound. Logged once. Safe to call more than once.
    void loseOutput(std::string_view why);
    AudioOutput output() const { return output_; }
    const AudioSettings& settings() const { return settings_; }
    /// The configured mixing period in frames (one frame = one sample per channel).
    int periodSamples() const { return settings_.periodFrames; }
    /// Output rate in Hz as the device reports it (the configured rate when silent).
    int sampleRate() const { return sampleRate_; }
    /// Device output: the mixing period in frames as the opened device reports it (what
    /// was asked for: SDL converts to whatever the card takes); 0 for other outputs.
    int devicePeriodFrames() const { return devicePeriod_; }
    /// What the sound device really does, measured from the mixing callback's first calls:
    /// the frames each call asks for, the frames the device takes at each wake-up (calls
    /// that come back to back are one wake-up), how far apart the wake-ups are, and the
    /// output latency that follows: the two periods the driver buffers plus the call being
    /// mixed. Logged once, with the trace event "audio.device", when known.
    struct DeviceTiming {
        int callbackFrames = 0;
        int periodFrames = 0;
        double periodMs = 0;   // the measured time between wake-ups (median)
        double latencyMs = 0;
    };
    /// Empty until enough calls were measured (about a third of a second), and for other
    /// outputs.
    std::optional<DeviceTiming> deviceTiming() const { return timing_; }
    /// Frames the mix stage has produced, on either output (the device's audio thread
    /// counts too). Fades are timed by it.
    std::uint64_t mixedFrames() const { return mixedFrames_.load(std::memory_order_acquire); }
    /// Frames of one mixing step: a gain change ramps over one step.
    int mixStepFrames() const;
    /// Whether a fade that began when mixedFrames() was `mark` has been mixed to its end.
    bool fadeDone(std::uint64_t mark) const;
    /// Where an object stands across the screen: -1 at the left edge of the view, 1 at the
    /// right, or nothing (no camera to see it). The application sets it (audio sources with
    /// panFromScreen take their place from it); without it sources keep their own pan.
    using ScreenPlace = std::function<std::optional<float>(const GameObject&)>;
    void setScreenPlace(ScreenPlace place) { screenPlace_ = std::move(place); }
    std::optional<float> screenPlace(const GameObject& object) const {
        return screenPlace_ ? screenPlace_(object) : std::nullopt;
    }
    /// The master limiter's figures (largest reduction, output peak).
    const MasterLimiter& limiter() const { return limiter_; }

    /// Engine-internal (AudioSource): takes over a voice whose source goes away, with its
    /// stream if it has one; a sounding voice fades out first and is deleted once the fade
    /// is mixed.
    void retireVoice(unsigned voice, bool sounding, std::unique_ptr<detail::ClipStream> stream = nullptr);
    /// Output channels of rendered samples (2: interleaved left, right).
    static constexpr int channels = 2;

    /// Loopback: frames mixed so far since the system was made. A source started between
    /// two renders starts at the first frame of the next render, that is at this index.
    std::uint64_t renderedFrames() const { return renderedFrames_; }
    /// Loopback: mixes `frames` frames now (endFrame does this by itself each frame).
    void render(std::size_t frames);

    /// Loopback: keep every rendered sample in memory from now on (off by default; an hour
    /// is about 1.4 GB). Switching it off drops what was kept.
    void setKeepSamples(bool keep);
    /// The kept samples, interleaved stereo floats, starting at keptFromFrame().
    const std::vector<float>& renderedSamples() const { return kept_; }
    std::uint64_t keptFromFrame() const { return keptFrom_; }
    void clearRenderedSamples();
    /// Loopback: called with each rendered block (on the main thread, inside endFrame).
    void setCapture(Capture capture) { capture_ = std::move(capture); }
    /// Loopback: appends every rendered sample to a WAV file (at sampleRate(), stereo) until
    /// stopRecording or destruction, which close the file properly. False (logged) when the
    /// file cannot be created or there is no loopback output.
    bool startRecording(const std::filesystem::path& file, WavSampleFormat format = WavSampleFormat::Float32);
    void stopRecording();
    bool isRecording() const { return recorder_.isOpen(); }
    /// Whether writing the recording failed (the file is cut; the run should say so).
    bool recordingFailed() const { return recorder_.failed(); }

    /// Applies every source's volume, pitch, loop and mute (so values written straight to
    /// the fields, e.g. by tweens, reach the mixer), then, for the loopback, mixes the
    /// frame's share of samples.
    void endFrame() override;

    /// Engine-internal (AudioSource): the open device, or null when silent.
    const std::shared_ptr<detail::AlDevice>& device() const { return device_; }
    void attach(AudioSource* source);
    void detach(AudioSource* source);

private:
    void openDevice(const std::string& name);
    void openLoopback();
    /// A loopback mixer device with its context (float stereo at the settings' rate), or
    /// nullptr (logged, naming `who`).
    std::shared_ptr<detail::AlDevice> openMixer(const char* who);
    void syncSources();
    void deleteRetiredVoices(bool all);
    /// The mix stage: renders `frames` frames into `out` in steps of at most one period,
    /// then limits them. Called by the device's audio thread or by render().
    void mix(float* out, std::size_t frames);
    static void deviceCallback(void* self, unsigned char* stream, int bytes);
    /// From the calls timed so far, once there are enough (main thread).
    void measureDevice();

    AudioOutput output_;
    AudioSettings settings_;
    int sampleRate_ = 48000;
    int devicePeriod_ = 0;
    std::shared_ptr<detail::AlDevice> device_;
    std::uint32_t sdlDevice_ = 0; // SDL audio device id of the Device output (0: none)
    bool sdlAudioStarted_ = false;
    MasterLimiter limiter_;
    std::atomic<std::uint64_t> mixedFrames_{0};
    // The device's first calls, timed on its thread; read once all are in.
    static constexpr int kTimedCalls = 64;
    std::array<std::int64_t, kTimedCalls> callAt_{}; // steady clock, ns
    std::array<int, kTimedCalls> callFrames_{};
    std::atomic<int> timedCalls_{0};
    std::optional<DeviceTiming> timing_;
    struct Retired {
        unsigned voice;
        std::uint64_t mark;
        std::unique_ptr<detail::ClipStream> stream;
    };
    /// Loopback: tops up every playing stream before a mixing step, so the mixer never
    /// meets the end of a queue however many frames one render asks for.
    void feedStreams();
    std::vector<Retired> retired_;
    std::vector<AudioSource*> sources_;
    std::uint64_t renderedFrames_ = 0;
    double pendingFrames_ = 0;
    double lastClock_ = 0;
    bool clockStarted_ = false;
    std::vector<float> block_;
    bool keep_ = false;
    std::vector<float> kept_;
    std::uint64_t keptFrom_ = 0;
    Capture capture_;
    WavWriter recorder_;
    ScreenPlace screenPlace_;
};

} // namespace engine
