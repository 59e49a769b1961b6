/*
 * Copies the renderer's current target into memory as tightly packed RGBA, emptying the result on
 * failure.
 */
#include "engine/render/display.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool Display::readTarget(Screenshot& out) {
    out = {};
    if (!renderer_ || width_ <= 0 || height_ <= 0) return false;
    out.width = width_;
    out.height = height_;
    // Widened before multiplying, so the product is not computed in int; 1280 x 720 needs 3686400
    // bytes.
    out.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width_ * 4) != 0) {
        Log::error("render: cannot read the frame: {}", SDL_GetError());
        out = {};
        return false;
    }
    return true;
}

} // namespace engine
