#pragma once
// Sound clips: decoded sample data, loaded once by resource path and shared. A clip keeps
// its samples in memory and uploads them to the audio device on first use, so clips can be
// loaded before (or without) an audio system.

#include <cstdint>
#include <filesystem>
#include <memory>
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
    /// load() is safe on any thread (scene loads decode in parallel).
    static constexpr bool concurrentLoad = true;

    /// The clip at a resource path without extension ("sounds/guitar/string_0"): the first
    /// .wav, else .ogg, found through Resources::findFile. Loaded once and cached by path;
    /// every later call returns the same clip. A missing or undecodable file is logged and
    /// gives nullptr (nothing is cached for it, so a later call looks again). Thread-safe
    /// (scenes may be built in the background); everything else is main thread only.
    static std::shared_ptr<AudioClip> load(std::string_view path);
    /// Decodes a file directly (not cached); `resourcePath` is what resourcePath() reports.
    /// Logged nullptr on failure.
    static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, std::string resourcePath = {});
    /// Drops the cache (tests; clips still held elsewhere stay valid).
    static void clearCache();

    /// A clip from interleaved 16-bit samples (1 or 2 channels).
    AudioClip(std::string name, std::string resourcePath, std::vector<std::int16_t> samples, int channels,
              int sampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The file's base name without extension ("string_0").
    const std::string& name() const { return name_; }
    const std::string& resourcePath() const { return resourcePath_; }
    /// Duration in seconds at pitch 1.
    float length() const;
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    std::size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
    /// Interleaved 16-bit samples.
    const std::vector<std::int16_t>& samples() const { return samples_; }

    /// Engine-internal: the clip's buffer on a device, uploaded on first call (0 when the
    /// upload fails). The device's context must be current.
    unsigned bufferFor(const std::shared_ptr<detail::AlDevice>& device);

private:
    std::string name_;
    std::string resourcePath_;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 48000;
    std::weak_ptr<detail::AlDevice> device_;
    unsigned buffer_ = 0;
};

} // namespace engine
