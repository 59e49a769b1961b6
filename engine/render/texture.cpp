#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"

namespace engine {
namespace {

ResourceCache<Texture>& cache() {
    static ResourceCache<Texture> c;
    return c;
}

struct Renderers {
    std::mutex mutex;
    std::uint64_t next = 1;
    std::unordered_map<std::uint64_t, SDL_Renderer*> live;
    // Uploads of textures that died; freed on the main thread at the next frame.
    std::vector<std::pair<std::uint64_t, SDL_Texture*>> garbage;
};
Renderers& renderers() {
    static Renderers r;
    return r;
}

SDL_Surface* toRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return converted;
}

bool withinLimit(int w, int h) { return w > 0 && h > 0 && w <= Texture::maxSize && h <= Texture::maxSize; }

// Width and height from a PNG's header; false when the file is not a PNG (the decoder
// then says what it is).
bool pngSize(const std::filesystem::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
               std::uint32_t{head[at + 3]};
    };
    const std::uint32_t pw = be32(16), ph = be32(20);
    w = pw > 1u << 30 ? 1 << 30 : static_cast<int>(pw);
    h = ph > 1u << 30 ? 1 << 30 : static_cast<int>(ph);
    return true;
}

} // namespace

namespace {

bool allOpaque(const SDL_Surface* s) {
    if (!s || !s->pixels) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false; // RGBA32: alpha is the fourth byte
    }
    return true;
}

} // namespace

Texture::Texture(SDL_Surface* surface, std::string path)
    : surface_(surface), path_(std::move(path)), width_(surface->w), height_(surface->h),
      opaque_(allOpaque(surface)) {}

void Texture::setBlended(bool blended) {
    if (!gpu_ || blended == blended_) return;
    SDL_SetTextureBlendMode(gpu_, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    blended_ = blended;
}

Texture::~Texture() {
    if (gpu_) {
        auto& r = renderers();
        std::lock_guard lock(r.mutex);
        // An upload to a renderer that is gone was freed with it.
        if (r.live.count(gpuRenderer_)) r.garbage.emplace_back(gpuRenderer_, gpu_);
    }
    SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::load(std::string_view path) {
    auto& c = cache();
    std::string key(path);
    if (auto t = c.find(key)) return t;
    auto reportOnce = [&](const std::string& message) {
        if (c.firstReport(key)) Log::error("render: {}", message);
    };
    // A picture that could not be decoded is not decoded again at every use (until the
    // cache is cleared); a missing one is looked for again, it may have been added.
    if (c.broken(key)) return nullptr;
    auto file = Resources::findFile(path, {".png"});
    if (!file) {
        reportOnce(fmt::format("no texture \"{}\" (looked for {}.png under the resource roots)", key, key));
        return nullptr;
    }
    // The size is checked before decoding, so a small file that claims a huge picture never
    // costs its memory.
    int w = 0, h = 0;
    if (pngSize(*file, w, h) && !withinLimit(w, h)) {
        reportOnce(fmt::format("texture \"{}\" ({}) is {}x{} pixels, larger than the limit of {}x{}; not drawn", key,
                               file->string(), w, h, maxSize, maxSize));
        return nullptr;
    }
    SDL_Surface* s = toRgba(IMG_Load(file->string().c_str()));
    if (!s) {
        c.markBroken(key);
        reportOnce(fmt::format("cannot read texture \"{}\" ({}): {}", key, file->string(), IMG_GetError()));
        return nullptr;
    }
    if (!withinLimit(s->w, s->h)) {
        reportOnce(fmt::format("texture \"{}\" ({}) is {}x{} pixels, larger than the limit of {}x{}; not drawn", key,
                               file->string(), s->w, s->h, maxSize, maxSize));
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture(s, key));
    t->file_ = file->string();
    return c.keep(key, std::move(t));
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const std::uint8_t* rgba, std::string name) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y)
        SDL_memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba + static_cast<std::size_t>(y) * width * 4,
                   static_cast<std::size_t>(width) * 4);
    return std::shared_ptr<Texture>(new Texture(s, std::move(name)));
}

std::shared_ptr<Texture> Texture::solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a, std::string name) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return fromPixels(width, height, px.data(), std::move(name));
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    SDL_Surface* s = toRgba(surface);
    if (!s) return nullptr;
    return std::shared_ptr<Texture>(new Texture(s, std::move(name)));
}

void Texture::clearCache() { cache().clear(); }

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer, std::uint64_t rendererId) {
    if (gpu_ && gpuRenderer_ == rendererId) return gpu_;
    if (gpu_) {
        // Uploaded to an earlier renderer: free it if that renderer still exists.
        if (RendererIds::alive(gpuRenderer_)) SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    SDL_Surface* pixels = surface_ ? surface_ : toRgba(IMG_Load(file_.c_str()));
    gpu_ = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
    if (!file_.empty()) {
        // The renderer keeps its own copy: a loaded picture is not held twice.
        SDL_FreeSurface(pixels);
        surface_ = nullptr;
    }
    if (!gpu_) {
        if (!uploadFailed_) Log::error("render: cannot upload texture \"{}\": {}", path_, SDL_GetError());
        uploadFailed_ = true;
        return nullptr;
    }
    gpuRenderer_ = rendererId;
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    blended_ = true;
    SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeLinear);
    return gpu_;
}

std::uint64_t RendererIds::add(SDL_Renderer* renderer) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    std::uint64_t id = r.next++;
    r.live.emplace(id, renderer);
    return id;
}

void RendererIds::remove(std::uint64_t id) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    r.live.erase(id);
    std::erase_if(r.garbage, [id](const auto& g) { return g.first == id; });
}

bool RendererIds::alive(std::uint64_t id) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    return r.live.count(id) != 0;
}

void RendererIds::collectGarbage() {
    std::vector<std::pair<std::uint64_t, SDL_Texture*>> dead;
    {
        auto& r = renderers();
        std::lock_guard lock(r.mutex);
        for (auto& g : r.garbage)
            if (r.live.count(g.first)) dead.push_back(g);
        r.garbage.clear();
    }
    for (auto& g : dead) SDL_DestroyTexture(g.second);
}

} // namespace engine
