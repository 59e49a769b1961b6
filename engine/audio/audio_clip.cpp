#include "engine/audio/audio_clip.h"

#include <sndfile.h>


#include "engine/audio/al_device.h"
#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"

namespace engine {
namespace {

// Clips stay decoded once loaded: a note replayed later never reads its file again.
ResourceCache<AudioClip, CacheHold::Strong>& cache() {
    static ResourceCache<AudioClip, CacheHold::Strong> c;
    return c;
}

} // namespace

AudioClip::AudioClip(std::string name, std::string resourcePath, std::vector<std::int16_t> samples, int channels,
                     int sampleRate)
    : name_(std::move(name)), resourcePath_(std::move(resourcePath)), samples_(std::move(samples)),
      channels_(channels), sampleRate_(sampleRate) {}

AudioClip::~AudioClip() {
    if (auto device = device_.lock(); device && buffer_) {
        device->makeCurrent();
        ALuint b = buffer_;
        alDeleteBuffers(1, &b);
        device->forgetBuffer(b);
    }
}

float AudioClip::length() const {
    return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate_) : 0.0f;
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view path) {
    std::string key(path);
    if (auto clip = cache().find(key)) return clip;
    // A file that did not decode is not decoded again (one message per file).
    if (cache().broken(key)) return nullptr;
    auto file = Resources::findFile(path, {".wav", ".ogg"});
    if (!file) {
        if (cache().firstReport(key)) Log::error("sound clip \"{}\": no .wav or .ogg file found", path);
        return nullptr;
    }
    // Decoded outside the lock; if another thread got there first, its clip wins.
    auto clip = loadFile(*file, key);
    if (!clip) {
        cache().markBroken(key);
        return nullptr;
    }
    return cache().keep(key, std::move(clip));
}

void AudioClip::clearCache() { cache().clear(); }

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, std::string resourcePath) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        Log::error("sound clip {}: cannot decode: {}", file.string(), sf_strerror(nullptr));
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0) {
        Log::error("sound clip {}: invalid format ({} channels, {} Hz)", file.string(), info.channels,
                   info.samplerate);
        sf_close(sf);
        return nullptr;
    }
    // Float files are normalised to full scale, so integer reads neither clip nor wrap.
    sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> raw(static_cast<std::size_t>(info.frames) * channels);
    sf_count_t got = raw.empty() ? 0 : sf_readf_short(sf, raw.data(), info.frames);
    sf_close(sf);
    if (got < 0) got = 0;
    raw.resize(static_cast<std::size_t>(got) * channels);
    if (got == 0) {
        Log::error("sound clip {}: no samples could be decoded", file.string());
        return nullptr;
    }

    int outChannels = info.channels;
    if (info.channels > 2) {
        // More than stereo has no place in a 2D toy: mix down to mono.
        std::vector<std::int16_t> mono(static_cast<std::size_t>(got));
        for (std::size_t f = 0; f < mono.size(); ++f) {
            long sum = 0;
            for (std::size_t c = 0; c < channels; ++c) sum += raw[f * channels + c];
            mono[f] = static_cast<std::int16_t>(sum / static_cast<long>(channels));
        }
        raw = std::move(mono);
        outChannels = 1;
    }
    std::string name = file.stem().string();
    return std::make_shared<AudioClip>(std::move(name), std::move(resourcePath), std::move(raw), outChannels,
                                       info.samplerate);
}

unsigned AudioClip::bufferFor(const std::shared_ptr<detail::AlDevice>& device) {
    if (!device) return 0;
    if (buffer_ && device_.lock() == device) return buffer_;
    // A buffer from a device that has been closed is gone with it.
    buffer_ = 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("sound clip \"{}\": the audio device has no room for another buffer", name_);
        return 0;
    }
    // Uploaded as stereo and played on direct channels: a mono clip then comes out at its
    // own level on both sides, not through the mixer's pan law (about -4.5 dB in the middle).
    if (channels_ == 2) {
        alBufferData(b, AL_FORMAT_STEREO16, samples_.data(),
                     static_cast<ALsizei>(samples_.size() * sizeof(std::int16_t)), sampleRate_);
    } else {
        std::vector<std::int16_t> both(samples_.size() * 2);
        for (std::size_t i = 0; i < samples_.size(); ++i) both[2 * i] = both[2 * i + 1] = samples_[i];
        alBufferData(b, AL_FORMAT_STEREO16, both.data(), static_cast<ALsizei>(both.size() * sizeof(std::int16_t)),
                     sampleRate_);
    }
    if (alGetError() != AL_NO_ERROR) {
        Log::error("sound clip \"{}\": the audio device refused its samples", name_);
        alDeleteBuffers(1, &b);
        return 0;
    }
    device->buffers.push_back(b);
    device_ = device;
    buffer_ = b;
    return buffer_;
}

} // namespace engine
