/*
 * Fonts are shared by resource path and opened in two stages: load() only finds the file and
 * caches a Font for it, and atSize() opens it once per pixel size. The Font owns those handles and
 * closes them in its destructor, so they must not outlive it.
 */
#include "engine/text/font.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"

namespace engine {
namespace {
ResourceCache<Font>& cache() {
    static ResourceCache<Font> c;
    return c;
}
bool ttfReady() {
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::error("text: cannot start the font renderer: {}", TTF_GetError());
        return false;
    }();
    return ok;
}
} // namespace

std::shared_ptr<Font> Font::load(std::string_view path) {
    auto& c = cache();
    std::string key(path);
    if (auto f = c.find(key)) return f;
    auto file = Resources::findFile(path, {".ttf", ".otf"});
    if (!file) {
        if (c.firstReport(key))
            Log::error("text: no font \"{}\" (looked for {}.ttf under the resource roots); text is not drawn", key, key);
        return nullptr;
    }
    return c.keep(key, std::shared_ptr<Font>(new Font(key, file->string())));
}

void Font::clearCache() { cache().clear(); }

Font::~Font() {
    for (auto& [size, font] : sizes_) TTF_CloseFont(font);
}

TTF_Font* Font::atSize(int pixels) {
    // Clamped before the lookup, so requests for 600 and 512 share one entry.
    pixels = std::clamp(pixels, 1, maxSize);
    if (auto it = sizes_.find(pixels); it != sizes_.end()) return it->second;
    // Tested after the lookup: sizes already open are still served once another size has failed,
    // but no new one is tried.
    if (failed_ || !ttfReady()) return nullptr;
    TTF_Font* f = TTF_OpenFont(file_.c_str(), pixels);
    if (!f) {
        Log::error("text: cannot open font {}: {}", file_, TTF_GetError());
        failed_ = true;
        return nullptr;
    }
    sizes_.emplace(pixels, f);
    return f;
}

} // namespace engine
