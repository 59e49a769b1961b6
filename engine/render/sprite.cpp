/*
 * Builds sprites from a texture, a rect, a pivot and a scale. load() tries the cache first, then
 * reads the texture and its sidecar and keeps the result under the path. create() uses neither
 * cache nor sidecar, but both fit the rect to the texture before constructing.
 */
#include "engine/render/sprite.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"
#include "engine/data/strict_json.h"

namespace engine {
namespace {

ResourceCache<Sprite>& cache() {
    static ResourceCache<Sprite> c;
    return c;
}

// Keeps the rect inside the texture; an empty or invalid one means the whole texture.
Rect fitRect(Rect r, const Texture& t, std::string_view who) {
    const Rect whole{0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
    // A rect without a size is a normal request for the whole texture, so it is not logged.
    if (r.width == 0 && r.height == 0) return whole;
    // The negated test also rejects NaN sizes, which a plain `<= 0` would let through.
    if (!(r.width > 0 && r.height > 0) || r.x < 0 || r.y < 0 || r.xMax() > whole.width || r.yMax() > whole.height) {
        Log::error("render: sprite \"{}\": rect [{}, {}, {}, {}] does not fit its {}x{} texture; using the whole texture",
                   who, r.x, r.y, r.width, r.height, t.width(), t.height());
        return whole;
    }
    return r;
}

struct Sidecar {
    Rect rect;
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = Sprite::defaultPixelsPerUnit;
};

// A missing sidecar quietly gives the defaults. Wrong JSON types make get<float>() throw, which
// ends in the catch below like the explicit checks.
Sidecar readSidecar(std::string_view path) {
    Sidecar s;
    auto file = Resources::findFile(path, {".sprite.json"});
    if (!file) return s;
    auto text = Resources::loadText(std::string(path) + ".sprite.json");
    try {
        auto j = parseStrictJson(text ? *text : std::string());
        if (!j.is_object()) throw std::runtime_error("not an object");
        if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
            float ppu = it->get<float>();
            // A bad scale costs only this field; pivot and rect are still read.
            if (ppu > 0 && std::isfinite(ppu))
                s.pixelsPerUnit = ppu;
            else
                Log::error("render: {}: pixelsPerUnit must be above 0; using 100", file->string());
        }
        if (auto it = j.find("pivot"); it != j.end()) {
            if (!it->is_array() || it->size() != 2) throw std::runtime_error("\"pivot\" must be [x, y]");
            s.pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        }
        if (auto it = j.find("rect"); it != j.end()) {
            if (!it->is_array() || it->size() != 4) throw std::runtime_error("\"rect\" must be [x, y, w, h]");
            s.rect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
        }
    } catch (const std::exception& e) {
        Log::error("render: {}: {}; using the default sprite settings", file->string(), e.what());
        // A fresh Sidecar, not `s`: a broken rect also discards a scale and pivot already read.
        return Sidecar{};
    }
    return s;
}

} // namespace

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot, float ppu, std::string path)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(ppu), path_(std::move(path)) {}

std::shared_ptr<Sprite> Sprite::load(std::string_view path) {
    auto& c = cache();
    std::string key(path);
    if (auto s = c.find(key)) return s;
    auto texture = Texture::load(path);
    if (!texture) return nullptr; // logged by the texture
    Sidecar side = readSidecar(path);
    // Only the first valid scale given to a texture sticks, so this changes nothing if the texture
    // already has one.
    texture->setPixelsPerUnit(side.pixelsPerUnit); // picks the copy drawn for the screen
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Sprite> sprite(
        new Sprite(texture, fitRect(side.rect, *texture, key), side.pivot, side.pixelsPerUnit, key));
    return c.keep(key, std::move(sprite));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) return nullptr;
    // worldSize() divides by the scale, so zero, negative, NaN and infinite values become 100,
    // without a log.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = defaultPixelsPerUnit;
    // Fitted in its own statement because the next one moves both `texture` and `name` away.
    Rect fitted = fitRect(rect, *texture, name);
    return std::shared_ptr<Sprite>(new Sprite(std::move(texture), fitted, pivot, pixelsPerUnit, std::move(name)));
}

// Sprites still held elsewhere live on, and the texture cache is not touched.
void Sprite::clearCache() { cache().clear(); }

} // namespace engine
