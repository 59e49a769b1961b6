#pragma once
// The last stage of the mix, the same for the sound device and the headless output: a
// peak limiter without look-ahead, so it never delays a sample (an onset stays where the
// mixer put it). When a sample would pass the ceiling the gain drops at once to exactly
// what keeps it there; it then recovers smoothly. The mix levels are chosen so that it
// rarely acts; it is the guard against a whole hand of strings over a song.
//
// Allocates nothing; one instance is driven by one thread at a time (the device's audio
// thread or the main thread of a headless run). The figures may be read from any thread.

#include <atomic>
#include <cstddef>

namespace engine {

class MasterLimiter {
public:
    /// Ceiling of the output, in dBFS.
    static constexpr float kCeilingDb = -1.0f;
    /// Seconds for the gain to recover most of the way (about 1/e of the reduction left).
    static constexpr float kReleaseSeconds = 0.08f;

    explicit MasterLimiter(int sampleRate = 48000);
    /// Sets the rate the release time is measured at (before the first process call).
    void setSampleRate(int sampleRate);

    /// Limits `frames` interleaved frames of `channels` channels in place.
    void process(float* interleaved, std::size_t frames, int channels);

    /// The largest gain reduction applied so far, in dB (0: it never acted).
    float maxReductionDb() const { return maxReductionDb_.load(std::memory_order_relaxed); }
    /// The largest absolute sample that came out so far.
    float outputPeak() const { return outputPeak_.load(std::memory_order_relaxed); }
    /// Frames that would have passed the ceiling: the gain was pulled down for them.
    unsigned long long limitedFrames() const { return limitedFrames_.load(std::memory_order_relaxed); }
    void resetFigures();

    /// The current gain (1 when idle).
    float gain() const { return gain_; }

private:
    float ceiling_;
    float release_; // per-sample recovery coefficient
    float gain_ = 1.0f;
    std::atomic<float> maxReductionDb_{0.0f};
    std::atomic<float> outputPeak_{0.0f};
    std::atomic<unsigned long long> limitedFrames_{0};
};

} // namespace engine
