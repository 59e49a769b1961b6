#include "engine/audio/audio_clip.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <deque>
#include <thread>

#include "engine/audio/al_device.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"

namespace engine {
namespace {

// Clips stay loaded once loaded: a note replayed later never reads its file again.
ResourceCache<AudioClip, CacheHold::Strong>& cache() {
    static ResourceCache<AudioClip, CacheHold::Strong> c;
    return c;
}

std::atomic<double> streamThreshold{AudioClip::kDefaultStreamLongerThan};

// Decodes short clips in the background, one at a time in the order they were loaded, so
// that a scene's load reads only headers. It holds the clips weakly: one dropped before its
// turn is skipped. At exit the worker stops after the clip under way.
class DecodeWorker {
public:
    ~DecodeWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void push(std::weak_ptr<AudioClip> clip) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            jobs_.push_back(std::move(clip));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

    void finish() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return stop_ || (jobs_.empty() && busy_ == 0); });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) break;
            std::weak_ptr<AudioClip> job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
            lock.unlock();
            if (auto clip = job.lock()) clip->decodeWaiting();
            lock.lock();
            --busy_;
            if (jobs_.empty() && busy_ == 0) idle_.notify_all();
        }
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::weak_ptr<AudioClip>> jobs_;
    int busy_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

DecodeWorker& worker() {
    // Made after the cache (load() asks for the cache first), so destroyed before it.
    static DecodeWorker w;
    return w;
}

} // namespace

struct AudioClip::Header {
    std::filesystem::path file;
    SF_INFO info{};
};

void AudioClip::setStreamLongerThan(double seconds) { streamThreshold.store(seconds < 0 ? 0 : seconds); }

double AudioClip::streamLongerThan() { return streamThreshold.load(); }

AudioClip::AudioClip(std::string name, std::string resourcePath, std::vector<std::int16_t> samples, int channels,
                     int sampleRate)
    : name_(std::move(name)), resourcePath_(std::move(resourcePath)), channels_(channels), fileChannels_(channels),
      sampleRate_(sampleRate), samples_(std::move(samples)) {
    frames_ = channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0;
}

AudioClip::AudioClip(const Header& h, std::string resourcePath)
    : name_(h.file.stem().string()), resourcePath_(std::move(resourcePath)), file_(h.file),
      channels_(h.info.channels > 2 ? 1 : h.info.channels), fileChannels_(h.info.channels),
      sampleRate_(h.info.samplerate), state_(State::Waiting) {
    frames_ = static_cast<std::size_t>(h.info.frames);
    streamed_ = static_cast<double>(h.info.frames) > streamLongerThan() * h.info.samplerate;
}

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

std::shared_ptr<AudioClip> AudioClip::load(std::string_view path) { return load(path, Decode::InBackground); }

std::shared_ptr<AudioClip> AudioClip::load(std::string_view path, Decode decode) {
    std::string key(path);
    if (auto clip = cache().find(key)) return clip;
    // A file that did not decode is not opened again (one message per file).
    if (cache().broken(key)) return nullptr;
    auto file = Resources::findFile(path, {".wav", ".ogg"});
    if (!file) {
        if (cache().firstReport(key)) Log::error("sound clip \"{}\": no .wav or .ogg file found", path);
        return nullptr;
    }
    Header header;
    header.file = *file;
    SNDFILE* sf = sf_open(file->c_str(), SFM_READ, &header.info);
    if (!sf) {
        Log::error("sound clip {}: cannot decode: {}", file->string(), sf_strerror(nullptr));
        cache().markBroken(key);
        return nullptr;
    }
    sf_close(sf);
    if (header.info.channels < 1 || header.info.samplerate <= 0 || header.info.frames < 0) {
        Log::error("sound clip {}: invalid format ({} channels, {} Hz)", file->string(), header.info.channels,
                   header.info.samplerate);
        cache().markBroken(key);
        return nullptr;
    }
    if (header.info.frames == 0) {
        Log::error("sound clip {}: no samples could be decoded", file->string());
        cache().markBroken(key);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(header, key));
    // If another thread got there first, its clip wins (and only that one is queued).
    auto kept = cache().keep(key, clip);
    if (kept == clip && !clip->streamed() && decode == Decode::InBackground)
        worker().push(clip);
    return kept;
}

void AudioClip::clearCache() { cache().clear(); }

void AudioClip::finishBackgroundDecodes() { worker().finish(); }


std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, std::string resourcePath) {
    Header header;
    header.file = file;
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &header.info);
    if (!sf) {
        Log::error("sound clip {}: cannot decode: {}", file.string(), sf_strerror(nullptr));
        return nullptr;
    }
    sf_close(sf);
    if (header.info.channels < 1 || header.info.samplerate <= 0 || header.info.frames <= 0) {
        Log::error("sound clip {}: invalid format or no samples ({} channels, {} Hz)", file.string(),
                   header.info.channels, header.info.samplerate);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(header, std::move(resourcePath)));
    if (!clip->streamed() && !clip->ensureDecoded()) return nullptr;
    return clip;
}

bool AudioClip::decodeNow(std::vector<std::int16_t>& out, std::string& error) const {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file_.c_str(), SFM_READ, &info);
    if (!sf) {
        error = fmt::format("sound clip {}: cannot decode: {}", file_.string(), sf_strerror(nullptr));
        return false;
    }
    if (info.channels != fileChannels_ || info.frames <= 0) {
        error = fmt::format("sound clip {}: the file changed since it was loaded", file_.string());
        sf_close(sf);
        return false;
    }
    // Float files are normalised to full scale, so integer reads neither clip nor wrap.
    sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> raw(static_cast<std::size_t>(info.frames) * channels);
    sf_count_t got = sf_readf_short(sf, raw.data(), info.frames);
    sf_close(sf);
    if (got <= 0) {
        error = fmt::format("sound clip {}: no samples could be decoded", file_.string());
        return false;
    }
    raw.resize(static_cast<std::size_t>(got) * channels);
    if (info.channels > 2) {
        // More than stereo has no place in a 2D toy: mix down to mono.
        std::vector<std::int16_t> mono(static_cast<std::size_t>(got));
        detail::mixDown(raw.data(), mono.size(), info.channels, mono.data());
        raw = std::move(mono);
    }
    out = std::move(raw);
    return true;
}

bool AudioClip::decoded() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Ready;
}

void AudioClip::decodeWaiting() { decodeFrom(State::Waiting); }

void AudioClip::decodeFrom(State from) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != from) return;
        state_ = State::Decoding;
    }
    std::vector<std::int16_t> decoded;
    std::string error;
    const bool ok = decodeNow(decoded, error);
    {
        std::lock_guard lock(mutex_);
        if (ok) {
            samples_ = std::move(decoded);
            frames_ = samples_.size() / static_cast<std::size_t>(channels_);
        } else {
            failure_ = std::move(error);
        }
        state_ = ok ? State::Ready : State::Failed;
    }
    decodedCv_.notify_all();
}

bool AudioClip::ensureDecoded() {
    if (streamed_) return false;
    std::unique_lock lock(mutex_);
    // The worker has it in hand: wait for it rather than decode it twice.
    decodedCv_.wait(lock, [&] { return state_ != State::Decoding; });
    if (state_ == State::Waiting || state_ == State::Released) {
        // Needed before the worker reached it (or again, for another device): decode it
        // here and now.
        const State from = state_;
        lock.unlock();
        decodeFrom(from);
        lock.lock();
        decodedCv_.wait(lock, [&] { return state_ != State::Decoding; });
    }
    if (state_ == State::Failed && !failureReported_) {
        failureReported_ = true;
        Log::error("{}", failure_);
    }
    return state_ == State::Ready;
}

const std::vector<std::int16_t>& AudioClip::samples() {
    ensureDecoded();
    return samples_;
}

bool AudioClip::uploadedTo(const std::shared_ptr<detail::AlDevice>& device) const {
    return device && buffer_ && device_.lock() == device;
}

unsigned AudioClip::bufferFor(const std::shared_ptr<detail::AlDevice>& device) {
    if (!device || streamed_) return 0;
    if (uploadedTo(device)) return buffer_;
    // A buffer from a device that has been closed is gone with it.
    buffer_ = 0;
    if (!ensureDecoded()) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("sound clip \"{}\": the audio device has no room for another buffer", name_);
        return 0;
    }
    // A stereo clip goes straight to the output channels; a mono one is played by a pair of
    // voices, one on each side, so that its source can place it (see AudioSource::pan).
    alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_.data(),
                 static_cast<ALsizei>(samples_.size() * sizeof(std::int16_t)), sampleRate_);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("sound clip \"{}\": the audio device refused its samples", name_);
        alDeleteBuffers(1, &b);
        return 0;
    }
    device->buffers.push_back(b);
    device_ = device;
    buffer_ = b;
    if (!file_.empty()) {
        // The device has the samples now: one copy is enough. Another device (a second
        // world, an output opened again) decodes the file again.
        std::lock_guard lock(mutex_);
        std::vector<std::int16_t>().swap(samples_);
        state_ = State::Released;
    }
    return buffer_;
}

} // namespace engine
