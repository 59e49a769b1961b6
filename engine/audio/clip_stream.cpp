/*
 * Plays a sound file through a small set of device buffers: start fills them from the file, feed
 * takes back the ones the mixer has played and refills them, and halt strips the voice. Both start
 * and feed read through queueNext, which turns any channel layout into 16-bit stereo. Between
 * calls a buffer is either in free_ or queued on voice_. Once ended_ is set nothing more is read,
 * but buffers already queued play on. The device is held weakly, so start, feed and the destructor
 * lock it and make its context current before they touch OpenAL.
 */
#include "engine/audio/clip_stream.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine::detail {

// The sum is a long, so adding up channels cannot overflow 16 bits. The division drops the
// fraction: 100, 101 and -50 give 151 / 3 = 50.
void mixDown(const std::int16_t* interleaved, std::size_t frames, int channels, std::int16_t* mono) {
    const auto ch = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        long sum = 0;
        for (std::size_t c = 0; c < ch; ++c) sum += interleaved[f * ch + c];
        mono[f] = static_cast<std::int16_t>(sum / static_cast<long>(channels));
    }
}

void monoToStereo(const std::int16_t* mono, std::size_t frames, std::int16_t* stereo) {
    for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
}

ClipStream::ClipStream(const std::shared_ptr<AlDevice>& device) : device_(device) {
    if (!device || !device->context) return;
    device->makeCurrent();
    // Clears an error left by earlier calls, so the check below sees only that of alGenBuffers.
    alGetError();
    buffers_.resize(kBuffers);
    alGenBuffers(kBuffers, buffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        Log::error("audio: the audio device has no room for the buffers of a streamed sound");
        // An empty buffers_ marks the stream as unusable: start refuses it and the destructor has
        // nothing to delete.
        buffers_.clear();
        return;
    }
    for (ALuint b : buffers_) device->buffers.push_back(b);
    free_ = buffers_;
    stereo_.resize(static_cast<std::size_t>(kBufferFrames) * 2);
    mono_.resize(static_cast<std::size_t>(kBufferFrames));
}

ClipStream::~ClipStream() {
    if (auto device = device_.lock(); device && device->context && !buffers_.empty()) {
        device->makeCurrent();
        // Must come before the deletion: OpenAL refuses to delete a buffer that is still attached
        // to a source.
        halt();
        alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        for (ALuint b : buffers_) device->forgetBuffer(b);
    }
    closeFile();
}

void ClipStream::closeFile() {
    if (file_) sf_close(file_);
    file_ = nullptr;
}

// Sets ended_ whether or not it logs, so queueNext reads nothing more until the next start.
void ClipStream::fault(const char* what) {
    if (clip_ && clip_->firstStreamFault())
        Log::error("sound clip {}: {}; it stops there", clip_->file().string(), what);
    ended_ = true;
}

bool ClipStream::start(unsigned voice, const std::shared_ptr<AudioClip>& clip, bool loop) {
    auto device = device_.lock();
    if (!device || !device->context || buffers_.empty() || !clip || !voice) return false;
    device->makeCurrent();
    // Set before halt, which does nothing without a voice. halt clears it again, so it is set once
    // more before queueNext needs it.
    voice_ = voice;
    halt(); // the voice may still hold a queue (or a whole clip's buffer) from before
    ended_ = false;
    position_ = 0;
    if (clip_ != clip || !file_) {
        closeFile();
        clip_ = clip;
        SF_INFO info{};
        file_ = sf_open(clip->file().c_str(), SFM_READ, &info);
        if (!file_) {
            fault("cannot be opened any more");
            return false;
        }
        fileChannels_ = info.channels;
        // The rate must match because queueNext gives the device the clip's rate, not the file's.
        // For channels only stereo or not is compared: a clip of 1 channel still matches a file of
        // 6.
        if (info.channels < 1 || info.samplerate != clip->sampleRate() || (info.channels == 2) != (clip->channels() == 2)) {
            fault("changed since it was loaded");
            closeFile();
            return false;
        }
        // Float files are normalised to full scale, as for a clip decoded whole.
        sf_command(file_, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        raw_.resize(static_cast<std::size_t>(kBufferFrames) * static_cast<std::size_t>(fileChannels_));
    } else if (sf_seek(file_, 0, SEEK_SET) != 0) {
        fault("cannot be read from its start again");
        return false;
    }
    voice_ = voice;
    while (!free_.empty() && queueNext(free_.back(), loop)) free_.pop_back();
    // Nothing was queued, because the clip is empty or the first piece failed. Clearing voice_
    // makes active() false again.
    if (free_.size() == buffers_.size()) {
        voice_ = 0;
        return false;
    }
    return true;
}

// Fills a buffer across the loop point: a looping clip of 10000 frames gives 8192 first, then its
// last 1808 followed by 6384 from the start. A piece is shorter only where reading stops for good.
// On false the buffer was not queued, so the caller keeps it in free_.
bool ClipStream::queueNext(ALuint buffer, bool loop) {
    if (ended_ || !file_) return false;
    const auto fc = static_cast<std::size_t>(fileChannels_);
    sf_count_t have = 0;
    while (have < kBufferFrames) {
        const sf_count_t n = sf_readf_short(file_, raw_.data() + static_cast<std::size_t>(have) * fc, kBufferFrames - have);
        if (n > 0) {
            have += n;
            position_ += n;
            continue;
        }
        if (position_ < static_cast<std::int64_t>(clip_->frames())) {
            fault(sf_error(file_) != SF_ERR_NO_ERROR ? "cannot be read to its end" : "ends before its header says");
            break;
        }
        // A position of 0 here means a whole pass gave no frame; without this test an empty
        // looping clip would rewind forever.
        if (!loop || position_ == 0) {
            ended_ = true;
            break;
        }
        if (sf_seek(file_, 0, SEEK_SET) != 0) {
            fault("cannot be read from its start again");
            break;
        }
        position_ = 0;
    }
    if (have == 0) return false;
    const auto frames = static_cast<std::size_t>(have);
    const std::int16_t* data = raw_.data();
    if (fileChannels_ != 2) {
        const std::int16_t* mono = raw_.data();
        if (fileChannels_ > 2) {
            mixDown(raw_.data(), frames, fileChannels_, mono_.data());
            mono = mono_.data();
        }
        monoToStereo(mono, frames, stereo_.data());
        data = stereo_.data();
    }
    alGetError();
    alBufferData(buffer, AL_FORMAT_STEREO16, data, static_cast<ALsizei>(frames * 2 * sizeof(std::int16_t)),
                 clip_->sampleRate());
    alSourceQueueBuffers(voice_, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        fault("was refused by the audio device");
        return false;
    }
    return true;
}

void ClipStream::feed(bool loop) {
    if (!voice_) return;
    auto device = device_.lock();
    if (!device || !device->context) return;
    device->makeCurrent();
    // A stopped voice reports its whole queue as processed, so one that ran dry gives back all its
    // buffers and restarts on new data only.
    ALint processed = 0;
    alGetSourcei(voice_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(voice_, 1, &b);
        if (b) free_.push_back(b);
    }
    if (free_.empty()) return;
    bool queued = false;
    while (!free_.empty() && queueNext(free_.back(), loop)) {
        free_.pop_back();
        queued = true;
    }
    // After the normal end nothing is queued, and the voice must stay stopped.
    if (!queued) return;
    ALint state = AL_STOPPED;
    alGetSourcei(voice_, AL_SOURCE_STATE, &state);
    // Ran dry before its end (frames stalled longer than the queue lasts): on it goes.
    if (state == AL_STOPPED) alSourcePlay(voice_);
}

// The caller must have made the context current. Stopping comes first because OpenAL does not let
// the buffer of a playing source change; setting it to 0 then drops the whole queue, so every
// buffer is free.
void ClipStream::halt() {
    if (!voice_) return;
    alSourceStop(voice_);
    alSourcei(voice_, AL_BUFFER, 0);
    free_ = buffers_;
    voice_ = 0;
}

} // namespace engine::detail
