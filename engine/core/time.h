#pragma once
// Game time of the current world. Game time advances by the frame time scaled by the
// time scale; the unscaled values ignore the scale.

#include <cstdint>

namespace engine {

class Time {
public:
    /// Game time in seconds at the start of this frame (0 before the first frame).
    static double time();
    /// Scaled duration of this frame in seconds.
    static float deltaTime();
    static double unscaledTime();
    static float unscaledDeltaTime();
    /// Frames stepped so far; 1 during the first frame.
    static std::uint64_t frameCount();
    static float timeScale();
    static void setTimeScale(float scale);
};

} // namespace engine
