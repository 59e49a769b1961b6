#pragma once
// Where frames are drawn: a window on the desktop or a picture in memory. The render
// system owns one display and draws each frame through its SDL renderer.

#include <cstdint>

#include "engine/render/screenshot.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class Display {
public:
    virtual ~Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    /// Identifies the renderer's lifetime for uploaded textures (RendererIds).
    std::uint64_t rendererId() const { return rendererId_; }
    /// Size of the drawing target in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    virtual bool headless() const = 0;
    /// The desktop window, or nullptr.
    virtual SDL_Window* window() const { return nullptr; }

    /// Start of a frame: picks up a changed size and publishes it through Screen::setSize.
    virtual void beginFrame() = 0;
    /// The target was resized to w x h pixels (called by whoever sees the resize; the
    /// window display also notices it by itself at beginFrame).
    virtual void handleResize(int w, int h) = 0;
    /// Selects the drawing target before a frame is drawn. `readBack`: the frame will be read
    /// after it is shown (a screenshot), so a window draws it where it can be read again;
    /// otherwise a window draws straight into the screen's buffer.
    virtual void beginDraw(bool /*readBack*/) {}
    /// Shows the drawn frame. A frame drawn for reading back stays readable with
    /// readPixels() until the next beginDraw().
    virtual void present() = 0;
    /// Whether the picture last presented stays on the screen while no other is: then a
    /// frame that would draw the same picture need not be drawn (a window). False where
    /// every frame must be drawn to be seen (headless, where a frame is drawn to be read).
    virtual bool keepsShownPicture() const { return false; }
    /// Whether the picture on the screen may have been lost since the last call (the window
    /// was uncovered, shown again or resized): the next frame is drawn whatever it shows.
    virtual bool takePictureLost() { return true; }
    /// The last drawn frame; false (with `out` emptied) when it cannot be read.
    virtual bool readPixels(Screenshot& out) = 0;

protected:
    Display() = default;
    /// Reads the renderer's current target.
    bool readTarget(Screenshot& out);

    SDL_Renderer* renderer_ = nullptr;
    std::uint64_t rendererId_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace engine
