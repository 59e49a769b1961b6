#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/al_config.h"
#include "engine/audio/al_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Every audio source keeps its own voices from creation on (so a press never has to make
// them): four, two sides of each of its two; the mixer's default of 256 is too few for a
// scene full of buttons and keys.
constexpr ALCint kVoices = 4096;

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

// ALSA prints a page of its own diagnostics to the terminal when there is no sound card;
// the one line that says so is ours (the warning below).
#if !defined(__EMSCRIPTEN__)
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

} // namespace

AudioSystem::AudioSystem(AudioOutput output, AudioSettings settings, std::string deviceName)
    : output_(output), settings_(sanitizeAudioSettings(settings)), sampleRate_(settings_.sampleRate) {
    sources_.reserve(kVoices / 4);
    retired_.reserve(64);
    limiter_.setSampleRate(settings_.sampleRate);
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
    // The device's audio thread stops first: nothing mixes while the mixer goes away.
    if (sdlDevice_) SDL_CloseAudioDevice(sdlDevice_);
    sdlDevice_ = 0;
    stopRecording();
    // Sources die with their components before the world's services; any still attached
    // (a system destroyed on its own) lose their device here.
    std::vector<AudioSource*> sources = std::move(sources_);
    sources_.clear();
    for (AudioSource* s : sources) s->systemClosing();
    deleteRetiredVoices(true);
    if (device_) device_->close();
    if (sdlAudioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<detail::AlDevice> AudioSystem::openMixer(const char* who) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::error("audio: the mixer has no loopback rendering; running silent");
        return nullptr;
    }
    auto openLoop =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!openLoop || !supported || !alcGetProcAddress(nullptr, "alcRenderSamplesSOFT")) {
        Log::error("audio: the mixer's loopback functions are missing; running silent");
        return nullptr;
    }
    ALCdevice* dev = openLoop(nullptr);
    if (!dev) {
        Log::error("audio: cannot open the mixer for {}; running silent", who);
        return nullptr;
    }
    if (!supported(dev, settings_.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        Log::error("audio: the mixer cannot mix float stereo at {} Hz; running silent", settings_.sampleRate);
        alcCloseDevice(dev);
        return nullptr;
    }
    // The mixer's own limiter is off: its look-ahead would delay every onset. Ours, without
    // look-ahead, ends the mix stage.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, settings_.sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kVoices, 0};
    auto device = withContext(dev, attrs, who);
    return device;
}

void AudioSystem::openDevice(const std::string& name) {
    const std::string which = name.empty() ? std::string() : " \"" + name + "\"";
#if !defined(__EMSCRIPTEN__)
    snd_lib_error_set_handler(&quietAlsa);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // A desktop without speakers: a normal state, not a fault of the toy.
        Log::warning("audio: no sound output on this machine ({}); running silent", SDL_GetError());
        return;
    }
    sdlAudioStarted_ = true;
    device_ = openMixer("the sound device");
    if (!device_) return;
    SDL_AudioSpec want{};
    want.freq = settings_.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = static_cast<Uint16>(settings_.periodFrames);
    want.callback = &AudioSystem::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants, so the mix stage always
    // renders float stereo at the settings' rate in calls of the settings' size, and `have`
    // only repeats the request: what the card really does is measured from the calls.
    sdlDevice_ = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (!sdlDevice_) {
        Log::warning("audio: cannot open the sound device{} ({}); running silent", which, SDL_GetError());
        device_->close();
        device_.reset();
        return;
    }
    sampleRate_ = have.freq > 0 ? have.freq : settings_.sampleRate;
    devicePeriod_ = have.samples > 0 ? have.samples : settings_.periodFrames;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info("audio: device{} on {} at {} Hz, periods of {} frames asked for (what it does is measured once the "
              "sound flows), limiter at {} dBFS",
              which, driver ? driver : "?", sampleRate_, devicePeriod_, MasterLimiter::kCeilingDb);
    SDL_PauseAudioDevice(sdlDevice_, 0);
}

void AudioSystem::deviceCallback(void* self, unsigned char* stream, int bytes) {
    auto* system = static_cast<AudioSystem*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * channels);
    if (const int n = system->timedCalls_.load(std::memory_order_relaxed); n < kTimedCalls) {
        system->callAt_[static_cast<std::size_t>(n)] =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        system->callFrames_[static_cast<std::size_t>(n)] = static_cast<int>(frames);
        system->timedCalls_.store(n + 1, std::memory_order_release);
    }
    system->mix(reinterpret_cast<float*>(stream), frames);
}

void AudioSystem::measureDevice() {
#if defined(__EMSCRIPTEN__)
    // In the browser the calls come on the page's thread, several back to back after each
    // frame, so their spacing says nothing of the output: the page measures that from Web
    // Audio itself (web/index.html, "audio: running at ...").
    return;
#endif
    if (timing_ || timedCalls_.load(std::memory_order_acquire) < kTimedCalls) return;
    // The first calls fill the driver's buffer back to back; the steady pace comes after.
    constexpr int skip = 8;
    DeviceTiming t;
    t.callbackFrames = callFrames_[skip];
    const double callMs = 1000.0 * t.callbackFrames / std::max(1, sampleRate_);
    // Calls closer together than a quarter of a call's own length are one wake-up.
    std::vector<double> gaps;
    std::vector<int> frames;
    int woke = callFrames_[skip];
    std::int64_t wokeAt = callAt_[skip];
    for (int i = skip + 1; i < kTimedCalls; ++i) {
        const double gapMs = static_cast<double>(callAt_[static_cast<std::size_t>(i)] - callAt_[static_cast<std::size_t>(i - 1)]) / 1e6;
        if (gapMs < callMs / 4) {
            woke += callFrames_[static_cast<std::size_t>(i)];
            continue;
        }
        frames.push_back(woke);
        gaps.push_back(static_cast<double>(callAt_[static_cast<std::size_t>(i)] - wokeAt) / 1e6);
        woke = callFrames_[static_cast<std::size_t>(i)];
        wokeAt = callAt_[static_cast<std::size_t>(i)];
    }
    if (gaps.empty()) return;
    auto median = [](auto v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    t.periodFrames = median(frames);
    t.periodMs = median(gaps);
    t.latencyMs = 1000.0 * (2.0 * t.periodFrames + t.callbackFrames) / std::max(1, sampleRate_);
    timing_ = t;
    Log::info("audio: the device takes {} frames at a time, every {:.2f} ms (its period; the mixing callback is "
              "asked for {} frames); output latency about {:.1f} ms (two periods buffered and the call being mixed)",
              t.periodFrames, t.periodMs, t.callbackFrames, t.latencyMs);
    if (Trace::enabled())
        Trace::emit("audio.device", {{"callbackFrames", t.callbackFrames},
                                     {"periodFrames", t.periodFrames},
                                     {"periodMs", t.periodMs},
                                     {"latencyMs", t.latencyMs}});
}

void AudioSystem::openLoopback() {
    device_ = openMixer("the loopback output");
    if (device_) sampleRate_ = settings_.sampleRate;
}

int AudioSystem::mixStepFrames() const { return devicePeriod_ > 0 ? devicePeriod_ : settings_.periodFrames; }

bool AudioSystem::fadeDone(std::uint64_t mark) const {
    // The change lands at the start of the next step and ramps over it; the step under way
    // when it was made may still be mixing (device output).
    return mixedFrames() >= mark + 2 * static_cast<std::uint64_t>(mixStepFrames());
}

void AudioSystem::mix(float* out, std::size_t frames) {
    static auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    const auto step = static_cast<std::size_t>(std::max(1, mixStepFrames()));
    const bool loopback = output_ == AudioOutput::Loopback;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(step, frames - done);
        if (loopback) feedStreams();
        renderSamples(device_->device, out + done * channels, static_cast<ALCsizei>(n));
        done += n;
    }
    limiter_.process(out, frames, channels);
    mixedFrames_.fetch_add(frames, std::memory_order_release);
}

void AudioSystem::feedStreams() {
    for (AudioSource* s : sources_)
        if (s->hasActiveStream()) s->feedStreams();
}

void AudioSystem::retireVoice(unsigned voice, bool sounding, std::unique_ptr<detail::ClipStream> stream) {
    if (!voice || !device_) return;
    device_->makeCurrent();
    if (sounding) {
        alSourcef(voice, AL_GAIN, 0.0f);
        retired_.push_back({voice, mixedFrames(), std::move(stream)});
        return;
    }
    ALuint v = voice;
    alSourceStop(v);
    if (stream) stream->halt();
    alSourcei(v, AL_BUFFER, 0);
    alDeleteSources(1, &v);
}

void AudioSystem::deleteRetiredVoices(bool all) {
    if (retired_.empty() || !device_) return;
    device_->makeCurrent();
    auto keep = retired_.begin();
    for (auto it = retired_.begin(); it != retired_.end(); ++it) {
        if (!all && !fadeDone(it->mark)) {
            *keep++ = std::move(*it);
            continue;
        }
        ALuint v = it->voice;
        alSourceStop(v);
        if (it->stream) it->stream->halt();
        alSourcei(v, AL_BUFFER, 0);
        alDeleteSources(1, &v);
        it->stream.reset();
    }
    retired_.erase(keep, retired_.end());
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
    // As at the end: the device's audio thread stops before the mixer goes away.
    if (sdlDevice_) SDL_CloseAudioDevice(sdlDevice_);
    sdlDevice_ = 0;
    stopRecording();
    device_->makeCurrent();
    std::vector<AudioSource*> sources = std::move(sources_);
    sources_.clear();
    for (AudioSource* s : sources) s->systemClosing();
    deleteRetiredVoices(true);
    device_->close();
    device_.reset();
}

void AudioSystem::endFrame() {
    if (!device_) return;
    device_->makeCurrent();
    // A device that went away (headphones unplugged, a USB card pulled) stops here.
    if (sdlDevice_ && SDL_GetAudioDeviceStatus(sdlDevice_) == SDL_AUDIO_STOPPED) {
        loseOutput("the sound device was disconnected");
        return;
    }
    syncSources();
    deleteRetiredVoices(false);
    if (output_ != AudioOutput::Loopback) {
        measureDevice();
        return;
    }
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
    if (!device_ || output_ != AudioOutput::Loopback || frames == 0) return;
    device_->makeCurrent();
    const std::size_t count = frames * channels;
    if (block_.size() < count) block_.resize(count);
    mix(block_.data(), frames);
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
    if (!device_ || output_ != AudioOutput::Loopback) {
        Log::error("audio recording: {} needs the headless (loopback) output; nothing is recorded", file.string());
        return false;
    }
    return recorder_.open(file, sampleRate_, channels, format);
}

void AudioSystem::stopRecording() { recorder_.close(); }

} // namespace engine
