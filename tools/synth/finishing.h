#pragma once

#include "tools/synth/levels.h"
#include "tools/synth/samples.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace synth {

/// How a rendered clip is made ready for the toy.
struct FinishOptions {
    /// Peak level after normalising, in dBFS, for a clip without a `level`.
    double peakDbfs = -3.0;
    /// Length of the raised-cosine fade-out at the end, in milliseconds (0 = none).
    double fadeMs = 30.0;
    /// How far, in dB, a look-ahead limiter pulls the loudest peaks down before normalising
    /// (0 = off). Plucks and strikes start with a spike a few milliseconds long; limiting it
    /// lets the ringing note come out louder at the same peak level.
    double limitDb = 0.0;
    /// Length of the raised-cosine fade-in at the start, in milliseconds (0 = none): the
    /// clip starts from (practically) zero and reaches its first sound within it, so an
    /// onset never clicks.
    double attackMs = 1.5;
    /// A loop keeps every sample: no leading silence is dropped and no attack or fade is applied, so
    /// its end runs straight into its start.
    bool loop = false;
    /// The kind of sound: the clip is levelled to its loudness target (see levels.h). Without
    /// one it is normalised to `peakDbfs` instead (measuring signals such as the test sine).
    std::optional<LevelKind> level = std::nullopt;
};

/// Anything quieter than this, relative to the clip's peak, counts as silence at the start.
inline constexpr double kOnsetThresholdDb = -30.0;

/// Makes a clip ready in place: drops leading samples quieter than kOnsetThresholdDb below the peak
/// (the toy measures touch-to-sound latency from the first sound), fades the start in over
/// `options.attackMs`, limits the peaks by `options.limitDb`, fades the end out to exactly zero and
/// scales the clip to its level's loudness target (or its peak to `options.peakDbfs`).
/// An all-silent clip is left silent.
void finish(Samples& samples, const FinishOptions& options);

/// Scales a clip to the loudness target of `kind`; peaks that would pass
/// kLevelPeakCeilingDbfs are limited first. A silent clip is left silent.
void levelTo(Samples& samples, LevelKind kind);

/// Raised-cosine fades over the first `inMs` and the last `outMs` milliseconds: the samples
/// start from practically zero (the first is scaled by under 1e-3) and end at exactly zero.
/// Songs give every note these edges, so no note steps in or is cut off.
void fadeEdges(Samples& samples, double inMs, double outMs);

/// Look-ahead peak limiter: scales samples down smoothly (1 ms attack ahead of a peak, 40 ms
/// release after it) so that no sample exceeds `ceiling`; quieter passages are untouched.
void limitPeaks(Samples& samples, float ceiling);

/// 16-bit PCM: rounds and clamps to [-32767, 32767] so a full-scale float never wraps.
std::vector<std::int16_t> toPcm16(const Samples& samples);

/// Largest absolute sample value (0 for an empty clip).
float peakOf(const Samples& samples);

} // namespace synth
