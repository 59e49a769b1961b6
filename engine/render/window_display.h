#pragma once
// A desktop window with a hardware renderer synchronised to the screen refresh, or SDL's
// software renderer where there is none, or where the hardware renderer is itself a software
// rasteriser (OpenGL through Mesa's llvmpipe on a machine without a GPU: SDL's software
// renderer draws the same frames for less than half the CPU). Frames are drawn straight
// into the window, except a frame that is to be read back (a screenshot): that one is drawn
// into an offscreen canvas of the window's size and copied to the window when presented, so
// it can still be read after it has been shown. The window keeps the picture last presented:
// a frame that would draw the same one is not drawn (RenderSystem), except after the window
// was uncovered, shown again or resized (seen through an event watch, which reads the events
// as they are queued and takes none away).
//
// The window display initialises SDL's video subsystem itself and releases it when
// destroyed. It never reads events: the input system pumps them; a resize is picked up
// from the renderer's output size at the start of each frame (or told via handleResize).

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/display.h"

struct SDL_Texture;
union SDL_Event;

namespace engine {

class WindowDisplay final : public Display {
public:
    struct Options {
        std::string title = "Tinyband";
        /// Window size in pixels; 0 x 0 fits a 16:9 landscape window in 80% of the usable
        /// desktop area.
        int width = 0, height = 0;
        bool fullscreen = false;
        bool vsync = true;
    };

    /// Opens the window; nullptr (logged) when there is no video device or no renderer.
    static std::unique_ptr<WindowDisplay> create(const Options& options);
    static std::unique_ptr<WindowDisplay> create() { return create(Options{}); }
    ~WindowDisplay() override;

    bool headless() const override { return false; }
    SDL_Window* window() const override { return window_; }
    void beginFrame() override;
    void handleResize(int w, int h) override;
    void beginDraw(bool readBack) override;
    void present() override;
    bool readPixels(Screenshot& out) override;
    bool keepsShownPicture() const override;
    bool takePictureLost() override;

    /// Switches between fullscreen (the desktop's resolution) and a window.
    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    /// Whether a hardware renderer is in use (false: the software fallback).
    bool accelerated() const { return accelerated_; }

    /// The window size that fits 16:9 in 80% of a usable desktop area of w x h pixels.
    static void fitToDesktop(int desktopW, int desktopH, int& w, int& h);
    /// Whether an OpenGL renderer's name (GL_RENDERER) is a software rasteriser.
    static bool softwareRasteriser(std::string_view glRenderer);

private:
    WindowDisplay() = default;
    void syncSize();
    bool makeCanvas();
    static int watchEvents(void* self, SDL_Event* event);

    SDL_Window* window_ = nullptr;
    SDL_Texture* canvas_ = nullptr; // made when a frame is first drawn for reading back
    bool drawnToCanvas_ = false;    // the last frame drawn, and readable
    bool fullscreen_ = false;
    bool accelerated_ = false;
    bool videoInitialised_ = false;
    bool watching_ = false;
    std::atomic<bool> pictureLost_{true};
};

} // namespace engine
