/*
 * Moves audio between sample buffers and sound files through libsndfile. Writing converts the
 * floats to 16-bit integers first and goes through a temporary sibling file, while reading decodes
 * to floats and keeps one channel. Both directions hold the handle in an owning pointer, so it is
 * closed on exceptions too.
 */
#include "tools/synth/wav_file.h"

#include "tools/synth/finishing.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>

namespace synth {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

} // namespace

void writeWav(const std::filesystem::path& path, const Samples& samples)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // Written beside the target and renamed into place, so that a failed or interrupted run never
    // leaves a truncated file that a later build would take as up to date.
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        // This scope closes the file before the rename, since libsndfile finalises the WAV header
        // on closing.
        SF_INFO info{};
        info.samplerate = kSampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SndfilePtr file(sf_open(partial.c_str(), SFM_WRITE, &info));
        if (!file) throw std::runtime_error("cannot write '" + path.string() + "': " + sf_strerror(nullptr));

        const auto pcm = toPcm16(samples);
        const auto frames = static_cast<sf_count_t>(pcm.size());
        if (sf_write_short(file.get(), pcm.data(), frames) != frames) {
            // The message is copied while the handle is still open, because the reset below closes
            // it.
            const std::string reason = sf_strerror(file.get());
            file.reset();
            std::filesystem::remove(partial);
            throw std::runtime_error("cannot write '" + path.string() + "': " + reason);
        }
    }
    std::filesystem::rename(partial, path);
}

WavData readWav(const std::filesystem::path& path)
{
    // libsndfile expects a zeroed format field when opening for reading, then fills in the rest.
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw std::runtime_error("cannot read '" + path.string() + "': " + sf_strerror(nullptr));

    WavData data;
    data.sampleRate = info.samplerate;
    data.channels = info.channels;
    data.format = info.format;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), info.frames);
    // Sized by the frames actually decoded, which can be fewer than the header announced.
    data.samples.resize(static_cast<std::size_t>(got));
    // Frames are interleaved, so stereo takes indices 0, 2, 4 and skips the second channel.
    for (sf_count_t i = 0; i < got; ++i)
        data.samples[static_cast<std::size_t>(i)] = interleaved[static_cast<std::size_t>(i * info.channels)];
    return data;
}

} // namespace synth
