#pragma once
// Engine-internal: a long clip played from its file. One stream belongs to one voice of an
// audio source; it reads the clip a piece at a time and keeps a short queue of device
// buffers filled ahead of the mixer (kBuffers of kBufferFrames each, about a second at
// 48 kHz), so a song costs a second of samples however long it is. A looping source reads on
// from the file's start when it reaches its end, sample for sample as a whole clip looping in
// one buffer would sound.
//
// Who feeds it: the audio system, from the main thread, at the end of every frame, and for
// the headless output before every mixing step too, so the mixer never reaches the end of
// the queue there and the output is the same whether a clip streams or not. With a sound
// device the queue covers a second of stalled frames; past that the voice runs dry, and the
// next feed refills it and starts it again where it stopped.
//
// A file that cannot be read to its end (cut short, changed, gone) is logged once per clip
// and the stream ends there: what was read plays out and the voice falls silent.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/al_device.h"

namespace engine {
class AudioClip;
}

namespace engine::detail {

/// Averages `channels` interleaved channels into one (the mix-down of a file with more
/// channels than stereo).
void mixDown(const std::int16_t* interleaved, std::size_t frames, int channels, std::int16_t* mono);
/// Doubles a mono signal into interleaved stereo (every clip is played as stereo).
void monoToStereo(const std::int16_t* mono, std::size_t frames, std::int16_t* stereo);

class ClipStream {
public:
    static constexpr int kBuffers = 6;
    static constexpr int kBufferFrames = 8192;

    explicit ClipStream(const std::shared_ptr<AlDevice>& device);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    /// Puts the beginning of `clip` on `voice` (stopped or rewound): detaches what the voice
    /// held, opens the file (or rewinds it, for the same clip) and queues the first buffers.
    /// False (logged once per clip) when nothing can be read; the voice is left empty.
    bool start(unsigned voice, const std::shared_ptr<AudioClip>& clip, bool loop);
    /// Refills the buffers the mixer has played; restarts a voice that ran dry before the end.
    void feed(bool loop);
    /// Detaches the buffers from the voice, which must be stopped; the stream idles.
    void halt();
    /// Whether the stream is on a voice (started and not halted).
    bool active() const { return voice_ != 0; }
    /// Whether it is on a voice and has more to read: a voice that has stopped then only ran
    /// dry, and sounds again at the next feed.
    bool hasMore() const { return voice_ != 0 && !ended_; }

private:
    /// Reads the next piece of the clip into `buffer` and queues it; false at the end.
    bool queueNext(ALuint buffer, bool loop);
    void closeFile();
    void fault(const char* what);

    std::weak_ptr<AlDevice> device_;
    std::vector<ALuint> buffers_;
    std::vector<ALuint> free_;
    std::vector<std::int16_t> raw_, mono_, stereo_;
    std::shared_ptr<AudioClip> clip_;
    SNDFILE* file_ = nullptr;
    int fileChannels_ = 1;
    std::int64_t position_ = 0; // frames read since the last wrap
    unsigned voice_ = 0;
    bool ended_ = false; // nothing more to read (the end of a clip that does not loop, or a fault)
};

} // namespace engine::detail
