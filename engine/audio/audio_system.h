#pragma once
// The audio service: one OpenAL Soft device and context per world.
//
// Output kinds:
//  - Device: the default (or a named) sound device, opened with the low-latency settings.
//  - Loopback: no sound card; every endFrame mixes exactly the frame's share of samples
//    (float32 stereo at the settings' rate; fractions carry over, so 60 fps at 48 kHz gives
//    800 frames per frame) into memory, for tests, benchmarks and --record-audio.
//  - None: silent on purpose.
// A device that cannot be opened is logged once and the world runs silent: audio sources
// keep their state (see AudioSource) and nothing crashes.
//
// Audio sources find this service through their world; it outlives every component.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_settings.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/system.h"

namespace engine {

namespace detail {
struct AlDevice;
}
class AudioSource;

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
    /// the configuration achieved); 0 for other outputs.
    int devicePeriodFrames() const { return devicePeriod_; }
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
    void syncSources();

    AudioOutput output_;
    AudioSettings settings_;
    int sampleRate_ = 48000;
    int devicePeriod_ = 0;
    std::shared_ptr<detail::AlDevice> device_;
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
};

} // namespace engine
