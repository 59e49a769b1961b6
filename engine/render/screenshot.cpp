#include "engine/render/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"

namespace engine {

Rgba8 Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return {};
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Screenshot::savePng(const std::filesystem::path& file) const {
    if (empty()) {
        Log::error("render: no frame to save as {}", file.string());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error("render: cannot save {}: {}", file.string(), SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok) Log::error("render: cannot save {}: {}", file.string(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine
