#pragma once
// The size of the screen (window or headless surface) in pixels, as the current world knows
// it (World::screen). The display backend sets it; everything that maps between screen and
// world reads it from here.

namespace engine {

class Screen {
public:
    /// The current world's screen; 1920 x 1080 when there is no world.
    static int width();
    static int height();
    /// Sets the current world's screen size; without a world (a display made before its
    /// world) there is nothing to set, and the world takes the size when the display starts
    /// its first frame.
    static void setSize(int w, int h);
};

} // namespace engine
