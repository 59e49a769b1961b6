#pragma once
// Loudness as listeners hear it: BS.1770 K-weighted loudness (through libebur128), in LUFS.
// Short sounds are judged by their momentary maximum (the loudest 400 ms), long ones (songs,
// the music bed) by their integrated, gated loudness.
//
// A mono clip is measured as the toy plays it: the same samples on both output channels, so
// a 1 kHz sine at -20 dBFS reads -20 LUFS, and a clip's figure is what a recording of it at
// volume 1 shows.

#include "tools/synth/samples.h"

#include <cstddef>

namespace synth {

/// Loudness of silence (and of anything quieter than the measure's absolute gate).
inline constexpr double kSilenceLufs = -70.0;

struct Loudness {
    /// Loudest 400 ms window, taken every 100 ms (windows that begin before the first sample
    /// or end after the last see silence there), in LUFS.
    double momentaryMax = kSilenceLufs;
    /// Gated loudness of the whole, in LUFS (of its first 400 ms, silence after it included,
    /// for a sound shorter than that).
    double integrated = kSilenceLufs;
    /// Largest absolute sample, in dBFS (-inf for silence).
    double peakDbfs = 0.0;
};

/// Measures `frames` interleaved frames of `channels` channels (1 or 2; one channel is taken
/// as played on both) at `sampleRate`.
Loudness measureLoudness(const float* interleaved, std::size_t frames, int channels, int sampleRate);

/// A mono clip at kSampleRate, as played on both channels.
Loudness measureLoudness(const Samples& mono);

} // namespace synth
