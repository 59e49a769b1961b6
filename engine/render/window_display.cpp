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
    // The width limit is tried first and the height limit takes over when the result is too tall.
    // For 2560x1080 the limits are 2048 and 864: 2048 wide would need 1152 rows, so the height
    // becomes 864 and the width 1536.
    if (fh > maxH) {
        fh = maxH;
        fw = maxH * 16.0 / 9.0;
    }
    w = std::max(16, static_cast<int>(fw));
    h = std::max(9, static_cast<int>(fh));
}

bool WindowDisplay::softwareRasteriser(std::string_view gl) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (gl.find(name) != std::string_view::npos) return true;
    return false;
}

namespace {

// The OpenGL renderer's name, where the SDL renderer draws through OpenGL (its context is
// current right after the renderer is made); empty otherwise.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int glRenderer = 0x1F01; // GL_RENDERER
    const unsigned char* name = getString && SDL_GL_GetCurrentContext() ? getString(glRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

} // namespace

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
    } else if (const std::string gl = glRendererName(d->renderer_);
               softwareRasteriser(gl) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        // No GPU: OpenGL rasterises on the CPU, on several threads, and then the window is
        // composed again. SDL's own software renderer draws the same frame for less (about
        // 95 % of a core against 210 % for the guitar under ten fingers, measured under Xvfb).
        // SDL_RENDER_DRIVER chooses otherwise.
        Log::info("render: OpenGL here is a software rasteriser ({}); drawing with SDL's software renderer, which "
                  "costs less",
                  gl);
        SDL_DestroyRenderer(d->renderer_);
        d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        d->accelerated_ = false;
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
    SDL_AddEventWatch(&WindowDisplay::watchEvents, d.get());
    d->watching_ = true;
    return d;
}

int WindowDisplay::watchEvents(void* self, SDL_Event* event) {
    auto* d = static_cast<WindowDisplay*>(self);
    if (event->type != SDL_WINDOWEVENT || !d->window_ || event->window.windowID != SDL_GetWindowID(d->window_)) return 0;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        d->pictureLost_.store(true);
        break;
    default:
        break;
    }
    return 0;
}

bool WindowDisplay::keepsShownPicture() const {
#if defined(__EMSCRIPTEN__)
    return false; // the page's canvas: drawn in every animation frame, as before
#else
    return true;
#endif
}

bool WindowDisplay::takePictureLost() { return pictureLost_.exchange(false); }

WindowDisplay::~WindowDisplay() {
    if (watching_) SDL_DelEventWatch(&WindowDisplay::watchEvents, this);
    if (renderer_) {
        RendererIds::remove(rendererId_);
        SDL_DestroyRenderer(renderer_); // frees the canvas with it
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowDisplay::makeCanvas() {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    if (width_ <= 0 || height_ <= 0) return false;
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!canvas_) Log::error("render: cannot make a {}x{} canvas: {}", width_, height_, SDL_GetError());
    return canvas_ != nullptr;
}

void WindowDisplay::syncSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return; // minimised
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    // A canvas of the old size is of no use: the next frame read back makes one anew.
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    drawnToCanvas_ = false;
    pictureLost_.store(true);
    Screen::setSize(width_, height_);
}

void WindowDisplay::beginFrame() {
    syncSize();
    // syncSize() returns early when nothing changed, so the size is passed on here as well,
    // whatever Screen was set to in between.
    Screen::setSize(width_, height_);
}

void WindowDisplay::handleResize(int, int) {
    // The renderer's output size is the truth (it is in pixels, the event's size may not be).
    syncSize();
}

void WindowDisplay::beginDraw(bool readBack) {
    // Straight into the window's buffer saves copying every pixel of the frame once more; a
    // frame to be read again goes through the canvas, since the window's buffer cannot be read
    // once it has been shown.
    drawnToCanvas_ = readBack && (canvas_ || makeCanvas());
    SDL_SetRenderTarget(renderer_, drawnToCanvas_ ? canvas_ : nullptr);
}

void WindowDisplay::present() {
    if (drawnToCanvas_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

bool WindowDisplay::readPixels(Screenshot& out) {
    if (!canvas_ || !drawnToCanvas_) {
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
    // Recorded only after SDL made the switch, so a failed attempt can be repeated.
    fullscreen_ = fullscreen;
    syncSize();
}

} // namespace engine
