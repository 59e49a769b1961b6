#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "engine/audio/al_config.h"
#include "engine/audio/al_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Every audio source keeps its own voice from creation on (so a press never has to make
// one); the mixer's default of 256 is too few for a scene full of buttons and keys.
constexpr ALCint kVoices = 1024;

/// `dev` with a mixing context made from `attrs`; nullptr (logged, the device closed) when
/// `who` ("the sound device" ...) refuses one.
std::shared_ptr<detail::AlDevice> withContext(ALCdevice* dev, const ALCint* attrs, std::string_view who) {
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx) {
        Log::error("audio: {} refused a mixing context; running silent", who);
        alcCloseDevice(dev);
        return nullptr;
    }
    auto device = std::make_shared<detail::AlDevice>();
    device->device = dev;
    device->context = ctx;
    return device;
}

} // namespace

AudioSystem::AudioSystem(AudioOutput output, AudioSettings settings, std::string deviceName)
    : output_(output), settings_(sanitizeAudioSettings(settings)), sampleRate_(settings_.sampleRate) {
    sources_.reserve(kVoices);
    // Before the process's first OpenAL call, whatever the output: the mixer reads its
    // configuration once, at the first device it opens.
    if (output_ != AudioOutput::None) prepareAudioConfig(settings_);
    switch (output_) {
    case AudioOutput::Device: openDevice(deviceName); break;
    case AudioOutput::Loopback: openLoopback(); break;
    case AudioOutput::None: Log::info("audio: output switched off; running silent"); break;
    }
    if (output_ != AudioOutput::None) releaseAudioConfigFile();
    if (device_) {
        device_->makeCurrent();
        // A 2D toy: no distance attenuation, every source at the listener.
        alDistanceModel(AL_NONE);
    }
}

AudioSystem::~AudioSystem() {
    stopRecording();
    // Sources die with their components before the world's services; any still attached
    // (a system destroyed on its own) lose their device here.
    std::vector<AudioSource*> sources = std::move(sources_);
    sources_.clear();
    for (AudioSource* s : sources) s->systemClosing();
    if (device_) device_->close();
}

void AudioSystem::openDevice(const std::string& name) {
    ALCdevice* dev = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!dev) {
        Log::error("audio: cannot open the sound device{}; running silent",
                   name.empty() ? std::string() : " \"" + name + "\"");
        return;
    }
    const ALCint refresh = std::max(1, (settings_.sampleRate + settings_.periodFrames - 1) / settings_.periodFrames);
    const ALCint attrs[] = {ALC_FREQUENCY, settings_.sampleRate, ALC_REFRESH, refresh, ALC_MONO_SOURCES, kVoices, 0};
    device_ = withContext(dev, attrs, "the sound device");
    if (!device_) return;
    device_->makeCurrent();

    ALCint freq = 0, upd = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
    alcGetIntegerv(dev, ALC_REFRESH, 1, &upd);
    if (freq > 0) sampleRate_ = freq;
    if (freq > 0 && upd > 0) devicePeriod_ = freq / upd;
    const char* devName = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
    if (!devName) devName = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    std::string latency;
    if (alcIsExtensionPresent(dev, "ALC_SOFT_device_clock")) {
        auto getInt64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(dev, "alcGetInteger64vSOFT"));
        ALCint64SOFT ns = 0;
        if (getInt64) getInt64(dev, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
        if (ns > 0) latency = fmt::format(", output latency {:.1f} ms", static_cast<double>(ns) / 1e6);
    }
    Log::info("audio: device \"{}\" at {} Hz, period about {} frames ({} requested x {}){}", devName ? devName : "?",
              freq, devicePeriod_, settings_.periodFrames, settings_.periods, latency);
}

void AudioSystem::openLoopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::error("audio: the mixer has no loopback output; running silent");
        return;
    }
    auto openLoop =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!openLoop || !supported || !alcGetProcAddress(nullptr, "alcRenderSamplesSOFT")) {
        Log::error("audio: the mixer's loopback functions are missing; running silent");
        return;
    }
    ALCdevice* dev = openLoop(nullptr);
    if (!dev) {
        Log::error("audio: cannot open the loopback output; running silent");
        return;
    }
    if (!supported(dev, settings_.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        Log::error("audio: the loopback output cannot mix float stereo at {} Hz; running silent", settings_.sampleRate);
        alcCloseDevice(dev);
        return;
    }
    // No limiter: its look-ahead would delay onsets and bend the levels tests measure.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, settings_.sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kVoices, 0};
    device_ = withContext(dev, attrs, "the loopback output");
    if (!device_) return;
    device_->loopback = true;
    sampleRate_ = settings_.sampleRate;
}

void AudioSystem::attach(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::detach(AudioSource* source) {
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
}

void AudioSystem::syncSources() {
    for (AudioSource* s : sources_) s->syncVoice();
}

void AudioSystem::loseOutput(std::string_view why) {
    if (!device_) return;
    Log::error("audio: {}; going on without sound", why);
    stopRecording();
    device_->makeCurrent();
    for (AudioSource* s : sources_) s->systemClosing();
    sources_.clear();
    device_->close();
    device_.reset();
}

void AudioSystem::endFrame() {
    if (!device_) return;
    device_->makeCurrent();
    if (!device_->loopback) {
        // A device that went away (headphones unplugged, a USB card pulled) reports it here.
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_->device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            loseOutput("the sound device was disconnected");
            return;
        }
    }
    syncSources();
    if (!device_->loopback) return;
    // The stepping world is the current one. Its clock is a sum of doubles; the frame time
    // is only a float, whose rounding would drift the output off game time over a long run.
    const World* world = World::currentOrNull();
    if (!world) return;
    const World::TimeState& ts = world->timeState();
    if (!clockStarted_) {
        clockStarted_ = true;
        lastClock_ = ts.frameCount <= 1 ? 0.0 : ts.unscaledTime - ts.unscaledDeltaTime;
    }
    pendingFrames_ += (ts.unscaledTime - lastClock_) * sampleRate_;
    lastClock_ = ts.unscaledTime;
    // The epsilon keeps 1/60 s at 48 kHz at exactly 800 frames despite rounding.
    auto frames = static_cast<std::size_t>(std::floor(pendingFrames_ + 1e-6));
    if (frames == 0) return;
    pendingFrames_ -= static_cast<double>(frames);
    if (pendingFrames_ < 0) pendingFrames_ = 0;
    render(frames);
}

void AudioSystem::render(std::size_t frames) {
    if (!device_ || !device_->loopback || frames == 0) return;
    device_->makeCurrent();
    static auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    const std::size_t count = frames * channels;
    if (block_.size() < count) block_.resize(count);
    renderSamples(device_->device, block_.data(), static_cast<ALCsizei>(frames));
    renderedFrames_ += frames;
    if (keep_) kept_.insert(kept_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(count));
    if (recorder_.isOpen()) recorder_.write(block_.data(), frames);
    if (capture_) capture_(block_.data(), frames);
}

void AudioSystem::setKeepSamples(bool keep) {
    if (keep && !keep_) keptFrom_ = renderedFrames_;
    keep_ = keep;
    if (!keep) kept_.clear();
}

void AudioSystem::clearRenderedSamples() {
    kept_.clear();
    keptFrom_ = renderedFrames_;
}

bool AudioSystem::startRecording(const std::filesystem::path& file, WavSampleFormat format) {
    if (!device_ || !device_->loopback) {
        Log::error("audio recording: {} needs the headless (loopback) output; nothing is recorded", file.string());
        return false;
    }
    return recorder_.open(file, sampleRate_, channels, format);
}

void AudioSystem::stopRecording() { recorder_.close(); }

} // namespace engine
