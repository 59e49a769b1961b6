/*
 * Reads single pixels from a captured frame and saves the frame as a PNG. Saving wraps the pixels
 * in an SDL surface, encodes them into a byte vector through a custom stream, and only then writes
 * the file. An encoding failure therefore leaves an existing file untouched.
 */
#include "engine/render/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// An SDL stream that appends what is written to a vector (write-only).
SDL_RWops* memoryWriter(std::vector<std::uint8_t>& into) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream only points at the vector, so the vector must outlive it.
    rw->hidden.unknown.data1 = &into;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
        // Only "where am I" is needed by the encoder.
        if (whence != RW_SEEK_CUR) return -1;
        // Writes only append, so the current position is the number of bytes held.
        return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* v = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), bytes, bytes + size * count);
        return count;
    };
    // Closing frees the stream alone; the encoded bytes stay with the caller.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

} // namespace

Rgba8 Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return {};
    // Rows are stored top first while y counts from the bottom. In a 10 by 4 image, pixel (2, 0)
    // is in stored row 3, at byte (3 * 10 + 2) * 4 = 128.
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Screenshot::savePng(const std::filesystem::path& file) const {
    if (empty()) {
        Log::error("render: no frame to save as {}", file.string());
        return false;
    }
    // The surface borrows the pixel memory instead of copying it, so the screenshot must stay
    // alive until the surface is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error("render: cannot save {}: {}", file.string(), SDL_GetError());
        return false;
    }
    // Encoded in memory, then written with every error checked: the image library does not
    // notice a write that fails when its file is closed (a full disk).
    std::vector<std::uint8_t> png;
    SDL_RWops* out = memoryWriter(png);
    // The final 1 has the encoder close the stream, so it is not closed again here.
    const bool encoded = out && IMG_SavePNG_RW(s, out, 1) == 0;
    SDL_FreeSurface(s);
    if (!encoded) {
        Log::error("render: cannot save {}: {}", file.string(), IMG_GetError());
        return false;
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    f.close();
    // Stream errors stick, so this one test after close covers opening, writing and the final
    // flush.
    if (!f) {
        Log::error("render: cannot write {} (is the disk full?)", file.string());
        return false;
    }
    return true;
}

} // namespace engine
