#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

/// Every clip the synthesiser makes is mono at this rate (samples per second).
inline constexpr int kSampleRate = 48000;

/// Mono audio, one float per sample, nominally in [-1, 1] (voices may exceed it before finishing).
using Samples = std::vector<float>;

/// Number of whole samples in `seconds` at kSampleRate (never negative).
inline std::size_t samplesFor(double seconds)
{
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(seconds * kSampleRate + 0.5);
}

/// Small deterministic noise source (xorshift32): the same seed gives the same clip on every
/// machine and standard library, which std:: distributions do not promise.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}

    /// Next value, uniform in [-1, 1).
    float next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    std::uint32_t state_;
};

} // namespace synth
