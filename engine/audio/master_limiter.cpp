/*
 * Keeps the peaks of the mix under a ceiling by scaling whole frames with one gain, which carries
 * over between blocks in gain_. process gathers its figures in locals and publishes them once per
 * call through atomics, so other threads can read them meanwhile. The release coefficient must be
 * set for the mix's rate beforehand.
 */
#include "engine/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Decibels to amplitude: -1 dB is 10^(-1/20), about 0.891.
MasterLimiter::MasterLimiter(int sampleRate) : ceiling_(std::pow(10.0f, kCeilingDb / 20.0f)) { setSampleRate(sampleRate); }

void MasterLimiter::setSampleRate(int sampleRate) {
    release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, sampleRate))));
}

void MasterLimiter::resetFigures() {
    maxReductionDb_.store(0.0f, std::memory_order_relaxed);
    outputPeak_.store(0.0f, std::memory_order_relaxed);
    limitedFrames_.store(0, std::memory_order_relaxed);
}

void MasterLimiter::process(float* interleaved, std::size_t frames, int channels) {
    if (!interleaved || channels <= 0) return;
    float minGain = 1.0f, peakOut = 0.0f;
    unsigned long long limited = 0;
    const auto ch = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = interleaved + f * ch;
        float peak = 0.0f;
        for (std::size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(frame[c]));
        // Recover towards 1, but never above what this frame allows.
        float g = gain_ + (1.0f - gain_) * release_;
        if (g > 0.99999f) g = 1.0f; // recovered: idle again
        // A peak of 1.782 against a ceiling of 0.891 gives a gain of 0.5. All channels share it,
        // so the stereo balance holds.
        if (peak * g > ceiling_) {
            g = ceiling_ / peak;
            ++limited;
        }
        gain_ = g;
        if (g < 1.0f) {
            minGain = std::min(minGain, g);
            for (std::size_t c = 0; c < ch; ++c) frame[c] *= g;
        }
        peakOut = std::max(peakOut, peak * g);
    }
    if (limited) limitedFrames_.fetch_add(limited, std::memory_order_relaxed);
    const float reduction = -20.0f * std::log10(minGain);
    if (reduction > maxReductionDb_.load(std::memory_order_relaxed))
        maxReductionDb_.store(reduction, std::memory_order_relaxed);
    if (peakOut > outputPeak_.load(std::memory_order_relaxed)) outputPeak_.store(peakOut, std::memory_order_relaxed);
}

} // namespace engine
