#pragma once
// Sound clips, loaded once by resource path and shared. There are two kinds, chosen by
// length when the clip is loaded:
//
//  - short clips (notes, instrument sounds, words): decoded whole into memory, once. A scene
//    load only reads their headers; the samples are decoded by a background worker, or at
//    the first play() that comes before the worker got to them (the press then decodes the
//    clip itself, in the same frame, and its sound starts on the same sample as always).
//    They are uploaded to the audio device once decoded (or at the latest by their first
//    play), so clips can be loaded before (or without) an audio system; a clip read from a
//    file then lets go of its own copy of the samples, since the device holds them.
//  - long clips (songs, background music: longer than streamLongerThan(), 8 s unless the
//    project says otherwise): never decoded whole. Every voice that plays one reads it from
//    the file a piece at a time into a short queue of device buffers (see ClipStream), so
//    such a clip costs neither start-up time nor memory beyond about a second of sound per
//    voice playing it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
struct AlDevice;
}

class AudioClip {
public:
    static constexpr const char* resourceKind = "sound clip";
    /// load() is safe on any thread (scene loads read headers in parallel).
    static constexpr bool concurrentLoad = true;

    /// Clips longer than this many seconds (at their own rate) are streamed from their file.
    static constexpr double kDefaultStreamLongerThan = 8.0;
    /// Applies to clips loaded from now on (the project setting "audio.streamLongerThan").
    static void setStreamLongerThan(double seconds);
    static double streamLongerThan();

    /// The clip at a resource path without extension ("sounds/guitar/string_0"): the first
    /// .wav, else .ogg, found through Resources::findFile. Loaded once and cached by path;
    /// every later call returns the same clip. Reads the file's header only: a short clip is
    /// queued for decoding in the background, a long one is streamed when it plays. A
    /// missing file or one whose header does not decode (or holds no samples) is logged and
    /// gives nullptr (a missing file is looked for again at a later call). Thread-safe;
    /// everything else is main thread only unless it says otherwise.
    static std::shared_ptr<AudioClip> load(std::string_view path);
    /// When a short clip is decoded: by the background worker (what load(path) does), or
    /// only when first needed (a clip of which few are ever played, such as the words of a
    /// spoken-word table: each costs nothing until it is said). A clip already cached keeps
    /// its own.
    enum class Decode { InBackground, WhenNeeded };
    static std::shared_ptr<AudioClip> load(std::string_view path, Decode decode);
    /// Opens a file directly (not cached, decoded now when short); `resourcePath` is what
    /// resourcePath() reports. Logged nullptr on failure.
    static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, std::string resourcePath = {});
    /// Drops the cache (tests; clips still held elsewhere stay valid).
    static void clearCache();
    /// Waits until the background worker has decoded every clip queued so far (tests,
    /// benchmarks that want a settled state).
    static void finishBackgroundDecodes();

    /// A short clip from interleaved 16-bit samples (1 or 2 channels), decoded already.
    AudioClip(std::string name, std::string resourcePath, std::vector<std::int16_t> samples, int channels,
              int sampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The file's base name without extension ("string_0").
    const std::string& name() const { return name_; }
    const std::string& resourcePath() const { return resourcePath_; }
    /// The file it was read from (empty for a clip made from samples).
    const std::filesystem::path& file() const { return file_; }
    /// Duration in seconds at pitch 1.
    float length() const;
    int sampleRate() const { return sampleRate_; }
    /// Channels as played: 1 or 2 (a file with more is mixed down to one).
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each): as the header says until a short clip is
    /// decoded, then as decoded.
    std::size_t frames() const { return frames_.load(std::memory_order_relaxed); }
    /// Whether the clip is streamed from its file (a long clip) rather than decoded whole.
    bool streamed() const { return streamed_; }
    /// Whether a short clip's samples are in memory (never for a streamed clip, nor for a
    /// clip from a file once it is on a device).
    bool decoded() const;
    /// A short clip: decodes it now unless that has happened (waits for a decode the worker
    /// has under way). False when there are no samples to play (a streamed clip, or a file
    /// that failed to decode: logged once).
    bool ensureDecoded();
    /// Interleaved 16-bit samples of a short clip (decoded first if need be, so again from
    /// the file after an upload); empty for a streamed clip or one whose file failed.
    const std::vector<std::int16_t>& samples();

    /// Engine-internal: the clip's buffer on a device (short clips), decoded and uploaded on
    /// first call (0 when that fails or the clip is streamed). The device's context must be
    /// current.
    unsigned bufferFor(const std::shared_ptr<detail::AlDevice>& device);
    /// Engine-internal: whether this device has the clip's buffer already (so a frame's
    /// bookkeeping can upload clips that are decoded without ever waiting for one).
    bool uploadedTo(const std::shared_ptr<detail::AlDevice>& device) const;
    /// Engine-internal: true the first time a stream of this clip reports a fault, so a
    /// broken file is logged once however often it is played.
    bool firstStreamFault() { return !streamFaultReported_.exchange(true); }

    /// Engine-internal (the background worker): decodes a short clip still waiting.
    void decodeWaiting();

private:
    struct Header;
    AudioClip(const Header& header, std::string resourcePath);
    // Released: uploaded, the samples let go; decoded again only if another device asks.
    enum class State { Waiting, Decoding, Ready, Failed, Released };
    /// Decodes the clip if it is in state `from` (the worker: Waiting only).
    void decodeFrom(State from);
    /// Reads the samples (outside the lock); false on failure, with the reason in `error`.
    bool decodeNow(std::vector<std::int16_t>& out, std::string& error) const;

    std::string name_;
    std::string resourcePath_;
    std::filesystem::path file_;
    int channels_ = 1;
    int fileChannels_ = 1;
    int sampleRate_ = 48000;
    bool streamed_ = false;
    std::atomic<std::size_t> frames_{0};
    mutable std::mutex mutex_;
    std::condition_variable decodedCv_;
    State state_ = State::Ready;
    std::vector<std::int16_t> samples_;
    // Why the decode failed; logged by the first user on the main thread (never by the
    // worker, so a run's log does not depend on when the worker got to the clip).
    std::string failure_;
    bool failureReported_ = false;
    std::atomic<bool> streamFaultReported_{false};
    std::weak_ptr<detail::AlDevice> device_;
    unsigned buffer_ = 0;
};

} // namespace engine
