#pragma once

// Measurements the tests make on rendered audio.

#include "tools/synth/samples.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace synth::test {

/// Root-mean-square level of samples [begin, begin + count), clipped to the clip.
inline double rms(const Samples& s, double beginSeconds, double seconds)
{
    std::size_t b = std::min(samplesFor(beginSeconds), s.size());
    std::size_t e = std::min(b + samplesFor(seconds), s.size());
    if (e <= b) return 0.0;
    double sum = 0.0;
    for (std::size_t i = b; i < e; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(e - b));
}

inline double toDb(double ratio) { return 20.0 * std::log10(ratio); }

/// Fundamental frequency in Hz of the window [beginSeconds, +seconds], found by normalised
/// autocorrelation between 50 Hz and 2 kHz: the first lag whose correlation comes within 10 % of
/// the best (so an octave below is never chosen), refined by a parabola through its neighbours.
/// Returns 0 when nothing periodic is found.
inline double fundamental(const Samples& s, double beginSeconds, double seconds)
{
    const std::size_t b = samplesFor(beginSeconds);
    const std::size_t n = samplesFor(seconds);
    const std::size_t minLag = kSampleRate / 2000, maxLag = kSampleRate / 50;
    if (b + n + maxLag + 1 > s.size()) return 0.0;
    std::vector<double> r(maxLag + 2, 0.0);
    double energy = 0.0;
    for (std::size_t i = 0; i < n; ++i) energy += static_cast<double>(s[b + i]) * s[b + i];
    if (energy <= 0.0) return 0.0;
    double best = 0.0;
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[b + i]) * s[b + i + lag];
        r[lag] = sum / energy;
        if (lag >= minLag && lag <= maxLag) best = std::max(best, r[lag]);
    }
    if (best <= 0.3) return 0.0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], c = r[lag], d = r[lag + 1];
            const double denom = a - 2.0 * c + d;
            const double shift = denom != 0.0 ? 0.5 * (a - d) / denom : 0.0;
            return kSampleRate / (static_cast<double>(lag) + shift);
        }
    }
    return 0.0;
}

} // namespace synth::test
