#include "engine/audio/wav_writer.h"

#include <sndfile.h>

#include "engine/core/log.h"

namespace engine {

bool WavWriter::open(const std::filesystem::path& file, int sampleRate, int channels, WavSampleFormat format) {
    close();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (format == WavSampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        Log::error("audio recording: cannot create {}: {}", file.string(), sf_strerror(nullptr));
        return false;
    }
    sf_command(sf, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    if (format == WavSampleFormat::Pcm16) sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    file_ = sf;
    path_ = file;
    frames_ = 0;
    failed_ = false;
    return true;
}

void WavWriter::write(const float* interleaved, std::size_t frames) {
    if (!file_ || frames == 0) return;
    auto* sf = static_cast<SNDFILE*>(file_);
    sf_count_t n = sf_writef_float(sf, interleaved, static_cast<sf_count_t>(frames));
    if (n != static_cast<sf_count_t>(frames)) {
        Log::error("audio recording: writing {} failed ({}); the recording ends here", path_.string(),
                   sf_strerror(sf));
        failed_ = true;
        close();
        return;
    }
    frames_ += frames;
}

void WavWriter::close() {
    if (!file_) return;
    sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
}

} // namespace engine
