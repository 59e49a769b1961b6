#pragma once
// Output settings of the audio device. The defaults keep the time from a press to the
// first audible sample near 5 ms per period, which an instrument needs; the project
// settings file may override them.

namespace engine {

struct AudioSettings {
    /// Frames per mixing period (one period is the smallest unit of output latency). How
    /// many periods the sound device buffers is its driver's choice (SDL's drivers keep two);
    /// the audio system measures what it got (AudioSystem::deviceTiming).
    int periodFrames = 256;
    /// Output sample rate in Hz (also the rate of the headless loopback output).
    int sampleRate = 48000;
};

} // namespace engine
