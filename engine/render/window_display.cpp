#include "engine/render/window_display.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/texture.h"

namespace engine {

void WindowDisplay::fitToDesktop(int desktopW, int desktopH, int& w, int& h) {
    const double maxW = desktopW * 0.8, maxH = desktopH * 0.8;
    double fw = maxW, fh = maxW * 9.0 / 16.0;
    if (fh > maxH) {
        fh = maxH;
        fw = maxH * 16.0 / 9.0;
    }
    w = std::max(16, static_cast<int>(fw));
    h = std::max(9, static_cast<int>(fh));
}

std::unique_ptr<WindowDisplay> WindowDisplay::create(const Options& options) {
    std::unique_ptr<WindowDisplay> d(new WindowDisplay());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error("render: no video device for a window: {}", SDL_GetError());
        return nullptr;
    }
    d->videoInitialised_ = true;

    int w = options.width, h = options.height;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
#if defined(__EMSCRIPTEN__)
    // In the browser the window is the page's canvas: the page's size (SDL follows the page
    // when it changes), drawn at the screen's own pixel density.
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (w <= 0 || h <= 0) {
        w = EM_ASM_INT({ return window.innerWidth; });
        h = EM_ASM_INT({ return window.innerHeight; });
    }
#endif
    SDL_DisplayMode desktop{};
    if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        // Made at the desktop's size: without a window manager nothing would resize it.
        w = desktop.w;
        h = desktop.h;
    } else if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 1280, 720};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) Log::info("render: desktop size unknown; assuming 1280x720");
        fitToDesktop(usable.w, usable.h, w, h);
    }
    d->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!d->window_) {
        Log::error("render: cannot open a {}x{} window: {}", w, h, SDL_GetError());
        return nullptr;
    }
    d->fullscreen_ = options.fullscreen;

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    d->accelerated_ = d->renderer_ != nullptr;
    if (!d->renderer_) {
        Log::info("render: no hardware renderer ({}); using the software renderer", SDL_GetError());
        d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!d->renderer_) {
        Log::error("render: cannot make a renderer for the window: {}", SDL_GetError());
        return nullptr;
    }
    d->rendererId_ = RendererIds::add(d->renderer_);
    SDL_RendererInfo info;
    // The size the window really got (a window manager or a fullscreen switch may differ
    // from the one asked for), in drawable pixels.
    int realW = w, realH = h;
    if (SDL_GetRendererOutputSize(d->renderer_, &realW, &realH) != 0) SDL_GetWindowSize(d->window_, &realW, &realH);
    if (SDL_GetRendererInfo(d->renderer_, &info) == 0)
        Log::info("render: window {}x{}{}, renderer \"{}\"{}", realW, realH,
                  (realW != w || realH != h) ? fmt::format(" ({}x{} asked for)", w, h) : std::string(), info.name,
                  (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
    d->syncSize();
    if (!d->canvas_) return nullptr;
    return d;
}

WindowDisplay::~WindowDisplay() {
    if (renderer_) {
        RendererIds::remove(rendererId_);
        SDL_DestroyRenderer(renderer_); // frees the canvas with it
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowDisplay::makeCanvas() {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!canvas_) Log::error("render: cannot make a {}x{} canvas: {}", width_, height_, SDL_GetError());
    return canvas_ != nullptr;
}

void WindowDisplay::syncSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return; // minimised
    if (w == width_ && h == height_ && canvas_) return;
    width_ = w;
    height_ = h;
    makeCanvas();
    Screen::setSize(width_, height_);
}

void WindowDisplay::beginFrame() {
    syncSize();
    Screen::setSize(width_, height_);
}

void WindowDisplay::handleResize(int, int) {
    // The renderer's output size is the truth (it is in pixels, the event's size may not be).
    syncSize();
}

void WindowDisplay::beginDraw() {
    if (canvas_) SDL_SetRenderTarget(renderer_, canvas_);
}

void WindowDisplay::present() {
    SDL_SetRenderTarget(renderer_, nullptr);
    if (canvas_) SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool WindowDisplay::readPixels(Screenshot& out) {
    if (!canvas_) {
        out = {};
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, canvas_);
    const bool ok = readTarget(out);
    SDL_SetRenderTarget(renderer_, previous);
    return ok;
}

void WindowDisplay::setFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::error("render: cannot switch fullscreen: {}", SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    syncSize();
}

} // namespace engine
