#include "tools/synth/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace synth {

namespace {

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

double orSilence(double lufs) { return std::isfinite(lufs) ? std::max(lufs, kSilenceLufs) : kSilenceLufs; }

} // namespace

Loudness measureLoudness(const float* interleaved, std::size_t frames, int channels, int sampleRate)
{
    if (channels != 1 && channels != 2) throw std::invalid_argument("loudness: 1 or 2 channels");
    if (sampleRate <= 0) throw std::invalid_argument("loudness: the sample rate must be positive");
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, static_cast<unsigned long>(sampleRate), EBUR128_MODE_M | EBUR128_MODE_I));
    if (!state) throw std::runtime_error("loudness: the measure could not start");

    // Fed in hops of 100 ms with the momentary value read after each; 400 ms of silence
    // after the end let the last windows close, so a sound shorter than a window counts whole.
    // The integrated figure is taken at the end of the sound, or of its first window when it
    // is shorter than one.
    const auto hop = static_cast<std::size_t>(sampleRate) / 10;
    const std::size_t padded = frames + 4 * hop;
    const std::size_t integratedAt = std::max(frames, 4 * hop);
    std::vector<float> block(2 * hop);
    Loudness result;
    float peak = 0.0f;
    for (std::size_t start = 0; start < padded;) {
        std::size_t end = std::min((start / hop + 1) * hop, padded);
        if (start < integratedAt && end > integratedAt) end = integratedAt;
        const std::size_t n = end - start;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t f = start + i;
            float l = 0.0f, r = 0.0f;
            if (f < frames) {
                l = interleaved[f * static_cast<std::size_t>(channels)];
                r = channels == 2 ? interleaved[f * 2 + 1] : l;
            }
            peak = std::max({peak, std::abs(l), std::abs(r)});
            block[2 * i] = l;
            block[2 * i + 1] = r;
        }
        ebur128_add_frames_float(state.get(), block.data(), n);
        start = end;
        double value = -std::numeric_limits<double>::infinity();
        if (start % hop == 0 && ebur128_loudness_momentary(state.get(), &value) == EBUR128_SUCCESS)
            result.momentaryMax = std::max(result.momentaryMax, orSilence(value));
        if (start == integratedAt && ebur128_loudness_global(state.get(), &value) == EBUR128_SUCCESS)
            result.integrated = orSilence(value);
    }
    result.peakDbfs = peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak))
                                  : -std::numeric_limits<double>::infinity();
    return result;
}

Loudness measureLoudness(const Samples& mono) { return measureLoudness(mono.data(), mono.size(), 1, kSampleRate); }

} // namespace synth
