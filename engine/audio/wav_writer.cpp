/*
 * Writes float samples to a WAV file whose header fits its contents after every successful write.
 * open writes the header with zero sizes and remembers where they sit; write appends samples, then
 * goes back to patch the sizes and flushes. close therefore only has to close the file. A failed
 * write closes the file and sets failed_, which stays set until the next successful open; until
 * then further writes do nothing.
 */
#include "engine/audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// The header is written by hand in its canonical form: float files carry the 18-byte
// format chunk (with its empty extension) and a "fact" chunk, as the WAV rules ask for
// non-PCM data; 16-bit files the plain 16-byte one. Readers then take it without warnings.
//   RIFF <size> WAVE | fmt <16 or 18> ... | [fact 4 <frames>] | data <size> <samples>
constexpr long kRiffSizeAt = 4;

// Low byte first whatever the host's byte order, as RIFF asks: 0x1234 goes out as 34 12.
void put16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}
// Copies exactly four characters without a terminator, which is why "fmt " carries a space.
void putTag(std::vector<unsigned char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Leaves the file position just after the patched field, so write has to seek to the end before it
// appends.
bool patch32(std::FILE* f, long at, std::uint32_t v) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
}

} // namespace

bool WavWriter::open(const std::filesystem::path& file, int sampleRate, int channels, WavSampleFormat format) {
    close();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        Log::error("audio recording: cannot create {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    const bool isFloat = format == WavSampleFormat::Float32;
    const std::uint16_t bits = isFloat ? 32 : 16;
    // Bytes per frame: stereo takes 8 as float and 4 as 16-bit.
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    std::vector<unsigned char> h;
    putTag(h, "RIFF");
    put32(h, 0);
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, isFloat ? 18 : 16);
    put16(h, isFloat ? 3 : 1); // IEEE float or integer PCM
    put16(h, static_cast<std::uint16_t>(channels));
    put32(h, static_cast<std::uint32_t>(sampleRate));
    put32(h, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(h, blockAlign);
    put16(h, bits);
    if (isFloat) {
        put16(h, 0); // no extension
        putTag(h, "fact");
        put32(h, 4);
        factAt_ = static_cast<long>(h.size());
        put32(h, 0);
    } else {
        factAt_ = -1;
    }
    putTag(h, "data");
    // The header starts the file, so its length so far is the offset of the next field: 54 for
    // float, 40 for 16-bit. The samples begin 4 bytes later.
    dataSizeAt_ = static_cast<long>(h.size());
    put32(h, 0);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) {
        Log::error("audio recording: cannot write {}", file.string());
        std::fclose(f);
        return false;
    }
    file_ = f;
    path_ = file;
    frames_ = 0;
    failed_ = false;
    channels_ = channels;
    float_ = isFloat;
    headerBytes_ = static_cast<long>(h.size());
    return true;
}

void WavWriter::write(const float* interleaved, std::size_t frames) {
    if (!file_ || frames == 0) return;
    auto* f = static_cast<std::FILE*>(file_);
    const std::size_t count = frames * static_cast<std::size_t>(channels_);
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    if (ok && float_) {
        ok = std::fwrite(interleaved, sizeof(float), count, f) == count;
    } else if (ok) {
        pcm_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Scaling and limits are symmetric: 1.0 gives 32767, -1.0 gives -32767, and 1.5 stays
            // at 32767 instead of wrapping round.
            const double v = std::clamp(std::round(static_cast<double>(interleaved[i]) * 32767.0), -32767.0, 32767.0);
            pcm_[i] = static_cast<std::int16_t>(v);
        }
        ok = std::fwrite(pcm_.data(), sizeof(std::int16_t), count, f) == count;
    }
    if (ok) {
        frames_ += frames;
        const auto dataBytes = static_cast<std::uint32_t>(frames_ * static_cast<std::size_t>(channels_) *
                                                          (float_ ? sizeof(float) : sizeof(std::int16_t)));
        // The RIFF size counts what follows its own field, hence the header less 8 bytes. After
        // 100 stereo float frames the data size is 800 and the RIFF size 50 + 800 = 850.
        ok = patch32(f, dataSizeAt_, dataBytes) &&
             patch32(f, kRiffSizeAt, static_cast<std::uint32_t>(headerBytes_ - 8) + dataBytes) &&
             (factAt_ < 0 || patch32(f, factAt_, static_cast<std::uint32_t>(frames_))) && std::fflush(f) == 0;
    }
    if (!ok) {
        Log::error("audio recording: writing {} failed ({}); the recording ends here", path_.string(),
                   std::strerror(errno));
        failed_ = true;
        close();
    }
}

// Does nothing when no file is open, so open and write may call it freely. It leaves failed_ as it
// is, so a failure can still be asked for afterwards.
void WavWriter::close() {
    if (!file_) return;
    std::fclose(static_cast<std::FILE*>(file_));
    file_ = nullptr;
}

} // namespace engine
