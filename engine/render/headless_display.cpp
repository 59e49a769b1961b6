/*
 * Keeps an SDL surface and the software renderer that draws into it as one pair, made and dropped
 * together. build() makes both and enters the renderer in RendererIds, release() undoes this, and
 * creation, resizing and destruction are put together from the two. Screen is given the size at
 * creation, at the start of a frame and after a resize.
 */
#include "engine/render/headless_display.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/texture.h"

namespace engine {

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("render: headless display size {}x{} is not positive", width, height);
        return nullptr;
    }
    std::unique_ptr<HeadlessDisplay> d(new HeadlessDisplay());
    if (!d->build(width, height)) return nullptr;
    Screen::setSize(width, height);
    return d;
}

HeadlessDisplay::~HeadlessDisplay() { release(); }

bool HeadlessDisplay::build(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        Log::error("render: cannot make a {}x{} headless picture: {}", w, h, SDL_GetError());
        return false;
    }
    // The renderer borrows the surface and does not own it, so a failure here has to free the
    // surface by hand.
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        Log::error("render: cannot make the software renderer: {}", SDL_GetError());
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    rendererId_ = RendererIds::add(renderer_);
    width_ = w;
    height_ = h;
    return true;
}

// The id is withdrawn while the renderer still exists, and the renderer goes before the surface it
// draws into. Clearing both pointers makes a second call do nothing.
void HeadlessDisplay::release() {
    if (renderer_) {
        RendererIds::remove(rendererId_);
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void HeadlessDisplay::beginFrame() { Screen::setSize(width_, height_); }

void HeadlessDisplay::handleResize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    const int oldW = width_, oldH = height_;
    // Releasing first means the old and new pictures never share memory; falling back to the old
    // size therefore also gives an empty picture.
    release();
    if (!build(w, h)) {
        Log::error("render: keeping the headless display at {}x{}", oldW, oldH);
        build(oldW, oldH);
    }
    Screen::setSize(width_, height_);
}

void HeadlessDisplay::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

bool HeadlessDisplay::readPixels(Screenshot& out) { return readTarget(out); }

} // namespace engine
