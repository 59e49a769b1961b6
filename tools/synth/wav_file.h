#pragma once

#include "tools/synth/samples.h"

#include <filesystem>

namespace synth {

/// Writes `samples` as a 48 kHz, 16-bit PCM, mono WAV file (see toPcm16 for the conversion),
/// creating missing parent folders. The file appears complete or not at all. Throws
/// std::runtime_error (or std::filesystem::filesystem_error) naming the file on failure.
void writeWav(const std::filesystem::path& path, const Samples& samples);

/// A decoded sound file.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;  ///< libsndfile format code (major type | subtype)
    Samples samples; ///< first channel only, floats in [-1, 1]
};

/// Reads any file libsndfile can decode. Throws std::runtime_error naming the file on failure.
WavData readWav(const std::filesystem::path& path);

} // namespace synth
