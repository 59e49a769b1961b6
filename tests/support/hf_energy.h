#pragma once
// How much a stretch of sound clicks: the energy above 6 kHz (a fourth-order Butterworth
// high-pass) in short windows. A step in the waveform (a clip starting on a non-zero
// sample, a cut, a jump between two notes) shows as a burst of it far above what the
// sound itself has there.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace hf {

/// The signal high-passed at `cutoff` Hz (fourth order: two biquads, Butterworth Qs).
inline std::vector<double> highPass(const std::vector<float>& x, double rate = 48000, double cutoff = 6000) {
    std::vector<double> y(x.begin(), x.end());
    for (double q : {0.54119610, 1.30656296}) {
        const double w = 2 * std::numbers::pi * cutoff / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double in = v;
            const double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

/// Energy of the high-passed signal `h` in [from, from + length) (clipped to the signal).
inline double energy(const std::vector<double>& h, long from, long length) {
    double e = 0;
    const long end = std::min<long>(from + length, static_cast<long>(h.size()));
    for (long i = std::max<long>(0, from); i < end; ++i) e += h[static_cast<std::size_t>(i)] * h[static_cast<std::size_t>(i)];
    return e;
}

/// Mean energy per `window` samples over [from, to): the sound's own level of it.
inline double meanEnergy(const std::vector<double>& h, long from, long to, long window) {
    double sum = 0;
    int n = 0;
    for (long at = from; at + window <= to; at += window, ++n) sum += energy(h, at, window);
    return n ? sum / n : 0.0;
}

/// The largest energy of any `window` samples starting in [from, to - window], stepping by
/// a quarter window: the loudest the sound itself gets there.
inline double maxEnergy(const std::vector<double>& h, long from, long to, long window) {
    double m = 0;
    for (long at = from; at + window <= to; at += std::max<long>(1, window / 4)) m = std::max(m, energy(h, at, window));
    return m;
}

/// Decibels of an energy ratio (-inf for 0 over anything).
inline double ratioDb(double e, double reference) {
    if (e <= 0) return -300.0;
    if (reference <= 0) return 300.0;
    return 10 * std::log10(e / reference);
}

/// Clicks in a mono signal: samples where the waveform steps, that is where the second
/// difference (what a smooth signal cannot explain) stands more than `overRms` times above
/// its own RMS in the 5 ms on either side, and above `floor` (a step of about -32 dBFS).
/// Noise-like sounds (a shaker) have large second differences throughout and do not count;
/// a cut, a jump between two notes or a clip starting on a non-zero sample do. Steps closer
/// than 2 ms count once. `where`, when given, gets the sample of each.
inline int countClicks(const std::vector<float>& x, double rate = 48000, double overRms = 16.0,
                       std::vector<long>* where = nullptr, double floor = 0.025) {
    const long n = static_cast<long>(x.size());
    if (n < 3) return 0;
    std::vector<double> r(static_cast<std::size_t>(n), 0.0), prefix(static_cast<std::size_t>(n) + 1, 0.0);
    for (long i = 2; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        r[k] = static_cast<double>(x[k]) - 2.0 * x[k - 1] + x[k - 2];
    }
    for (long i = 0; i < n; ++i) prefix[static_cast<std::size_t>(i) + 1] = prefix[static_cast<std::size_t>(i)] + r[static_cast<std::size_t>(i)] * r[static_cast<std::size_t>(i)];
    const long side = static_cast<long>(0.005 * rate), gap = static_cast<long>(0.002 * rate);
    auto sum = [&](long a, long b) {
        a = std::clamp<long>(a, 0, n);
        b = std::clamp<long>(b, 0, n);
        return prefix[static_cast<std::size_t>(b)] - prefix[static_cast<std::size_t>(a)];
    };
    int clicks = 0;
    long last = -gap - 1;
    for (long i = 2; i < n; ++i) {
        const double v = std::abs(r[static_cast<std::size_t>(i)]);
        if (v < floor || i - last <= gap) continue;
        // The context leaves out the step's own few samples.
        const double around = (sum(i - side, i - 2) + sum(i + 3, i + side)) / static_cast<double>(2 * side - 5);
        if (v * v > overRms * overRms * around) {
            ++clicks;
            last = i;
            if (where) where->push_back(i);
        }
    }
    return clicks;
}

} // namespace hf
