#pragma once
// Appends interleaved float samples to a WAV file (32-bit float or 16-bit PCM), in the
// canonical header that sox, libsndfile and other readers take without a warning (Python's
// wave module reads only the 16-bit kind). The header is brought up to date after every
// write, so the file stays playable even if the process is killed mid-run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

enum class WavSampleFormat { Float32, Pcm16 };

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// Creates (or replaces) the file; false, logged, when it cannot be created.
    bool open(const std::filesystem::path& file, int sampleRate, int channels,
              WavSampleFormat format = WavSampleFormat::Float32);
    /// Appends `frames` frames of interleaved samples (full scale is -1..1; 16-bit output
    /// clips beyond it). A write error is logged once and closes the file.
    void write(const float* interleaved, std::size_t frames);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    /// Whether a write failed since open() (a full disk): the file is cut.
    bool failed() const { return failed_; }
    std::size_t framesWritten() const { return frames_; }

private:
    void* file_ = nullptr; // FILE*
    std::filesystem::path path_;
    std::size_t frames_ = 0;
    int channels_ = 2;
    bool float_ = true;
    long headerBytes_ = 0, dataSizeAt_ = 0, factAt_ = -1; // byte offsets in the header
    std::vector<std::int16_t> pcm_;
    bool failed_ = false;
};

} // namespace engine
