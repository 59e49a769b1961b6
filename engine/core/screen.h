#pragma once
// The size of the screen (window or headless surface) in pixels. The display backend
// sets it; everything that maps between screen and world reads it from here.

namespace engine {

class Screen {
public:
    static int width() { return size().w; }
    static int height() { return size().h; }
    static void setSize(int w, int h) { size() = {w, h}; }

private:
    struct Size {
        int w = 1920, h = 1080;
    };
    static Size& size() {
        static Size s;
        return s;
    }
};

} // namespace engine
