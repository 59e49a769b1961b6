#include "engine/text/font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace engine {
namespace {
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<Font>> byPath;
    std::set<std::string, std::less<>> reported;
};
Cache& cache() {
    static Cache c;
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
    std::lock_guard lock(c.mutex);
    if (auto it = c.byPath.find(key); it != c.byPath.end())
        if (auto f = it->second.lock()) return f;
    auto file = Resources::findFile(path, {".ttf", ".otf"});
    if (!file) {
        if (c.reported.insert(key).second)
            Log::error("text: no font \"{}\" (looked for {}.ttf under the resource roots); text is not drawn", key, key);
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font(key, file->string()));
    c.byPath[key] = f;
    return f;
}

void Font::clearCache() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.byPath.clear();
    c.reported.clear();
}

Font::~Font() {
    for (auto& [size, font] : sizes_) TTF_CloseFont(font);
}

TTF_Font* Font::atSize(int pixels) {
    pixels = std::clamp(pixels, 1, 512);
    if (auto it = sizes_.find(pixels); it != sizes_.end()) return it->second;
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
