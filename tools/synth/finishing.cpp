#include "tools/synth/finishing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

float peakOf(const Samples& samples)
{
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

void limitPeaks(Samples& samples, float ceiling)
{
    const std::size_t n = samples.size();
    if (n == 0 || ceiling <= 0.0f) return;
    std::vector<float> gain(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = std::abs(samples[i]);
        gain[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    // Backwards: the gain starts falling 1 ms before a peak, so the peak arrives already turned down.
    const double attack = 1.0 / (0.001 * kSampleRate);
    // Taking the minimum means neither pass can raise a gain above ceiling / a, so no sample ends
    // up over the ceiling. Next to a gain of 0.25, the sample before gets at most 0.25 + 0.75 / 48
    // = 0.266.
    for (std::size_t i = n - 1; i-- > 0;)
        gain[i] = std::min(gain[i], static_cast<float>(gain[i + 1] + (1.0 - gain[i + 1]) * attack));
    // Forwards: it recovers slowly afterwards, which keeps the limiting free of distortion.
    const double release = 1.0 / (0.040 * kSampleRate);
    for (std::size_t i = 1; i < n; ++i)
        gain[i] = std::min(gain[i], static_cast<float>(gain[i - 1] + (1.0 - gain[i - 1]) * release));
    for (std::size_t i = 0; i < n; ++i) samples[i] *= gain[i];
}

void fadeEdges(Samples& samples, double inMs, double outMs)
{
    // Fade in: a raised cosine from practically zero, so the sound begins at once but
    // without a step.
    const std::size_t in = std::min(samplesFor(inMs / 1000.0), samples.size());
    // Dividing by in + 1 keeps the ramp strictly between 0 and 1: with 72 samples the first factor
    // is about 0.0005.
    for (std::size_t i = 0; i < in; ++i) {
        const double x = static_cast<double>(i + 1) / static_cast<double>(in + 1);
        samples[i] *= static_cast<float>(0.5 * (1.0 - std::cos(std::numbers::pi * x)));
    }
    // Fade out: reaches exactly zero on the last sample.
    const std::size_t out = std::min(samplesFor(outMs / 1000.0), samples.size());
    const std::size_t begin = samples.size() - out;
    for (std::size_t i = 0; i < out; ++i) {
        const double x = static_cast<double>(i + 1) / static_cast<double>(out);
        samples[begin + i] *= static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * x)));
    }
}

void finish(Samples& samples, const FinishOptions& options)
{
    const float peak = peakOf(samples);
    if (peak <= 0.0f) return;

    const auto threshold = static_cast<float>(peak * std::pow(10.0, kOnsetThresholdDb / 20.0));
    if (!options.loop) {
        auto firstSound =
            std::find_if(samples.begin(), samples.end(), [&](float s) { return std::abs(s) >= threshold; });
        samples.erase(samples.begin(), firstSound);
    }

    if (!options.loop) fadeEdges(samples, options.attackMs, 0.0);

    if (options.limitDb > 0.0) limitPeaks(samples, static_cast<float>(peak * std::pow(10.0, -options.limitDb / 20.0)));
    if (options.level) {
        if (!options.loop) fadeEdges(samples, 0.0, options.fadeMs);
        levelTo(samples, *options.level);
        return;
    }
    const float limitedPeak = peakOf(samples);
    const auto gain = static_cast<float>(std::pow(10.0, options.peakDbfs / 20.0) / limitedPeak);
    for (auto& s : samples) s *= gain;

    if (options.loop) return;
    fadeEdges(samples, 0.0, options.fadeMs);
}

void levelTo(Samples& samples, LevelKind kind)
{
    const double target = levelTarget(kind).lufs;
    const auto ceiling = static_cast<float>(std::pow(10.0, kLevelPeakCeilingDbfs / 20.0));
    // Limiting takes the loudness down a little, so the gain is found again afterwards; the
    // figure settles within a few rounds (the check after writing has the last word).
    for (int round = 0; round < 4; ++round) {
        const double figure = levelFigure(measureLoudness(samples), kind);
        if (figure <= kSilenceLufs) return;
        const auto gain = static_cast<float>(std::pow(10.0, (target - figure) / 20.0));
        for (auto& s : samples) s *= gain;
        if (peakOf(samples) <= ceiling) return;
        limitPeaks(samples, ceiling);
    }
}

std::vector<std::int16_t> toPcm16(const Samples& samples)
{
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping must precede the cast, since converting an out-of-range double to an integer is
        // undefined. Halves round away from zero: 0.5 gives 16383.5, then 16384.
        const double v = std::clamp(std::round(static_cast<double>(samples[i]) * 32767.0), -32767.0, 32767.0);
        pcm[i] = static_cast<std::int16_t>(v);
    }
    return pcm;
}

} // namespace synth
