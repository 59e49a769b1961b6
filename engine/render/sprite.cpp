/*
 * Builds sprites from a texture, a rect, a pivot and a scale. Loading by path tries the cache,
 * then the texture, then the optional sidecar, and stores the result under the path; creating in
 * code skips both cache and sidecar. Bad settings cost a log line and fall back to defaults, while
 * a missing texture gives no sprite.
 */
#include "engine/render/sprite.h"

#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"
#include "engine/data/strict_json.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

ResourceCache<Sprite>& cache() {
    static ResourceCache<Sprite> c;
    return c;
}

// Keeps the rect inside the texture; an empty or invalid one means the whole texture.
Rect fitRect(Rect r, const Texture& t, std::string_view who) {
    const Rect whole{0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
    // Position is ignored here: a rect of zero size means the whole texture wherever it lies, and
    // nothing is logged.
    if (r.width == 0 && r.height == 0) return whole;
    // Written as a negation so that a NaN width or height fails too. On a 200x100 texture, [150,
    // 0, 60, 100] ends at 210 and is refused whole, not trimmed.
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

// The numbers of a sidecar's member, each within min..max (read as doubles: a value beyond
// a float must not reach one); a runtime_error naming the member otherwise.
template <std::size_t N>
std::array<float, N> numbers(const nlohmann::json& j, const char* what, double min, double max) {
    std::array<float, N> out{};
    const bool one = N == 1;
    if (one ? !j.is_number() : !j.is_array() || j.size() != N)
        throw std::runtime_error(fmt::format("\"{}\" must be {}", what, one ? "a number" : N == 2 ? "[x, y]" : "[x, y, w, h]"));
    for (std::size_t i = 0; i < N; ++i) {
        const nlohmann::json& v = one ? j : j[i];
        // A member that is not a number becomes NaN, which fails the negated range test below and
        // so throws like a value out of range.
        const double d = v.is_number() ? v.get<double>() : std::nan("");
        if (!(d >= min && d <= max))
            throw std::runtime_error(fmt::format("\"{}\" must be numbers within {}..{}", what, min, max));
        out[i] = static_cast<float>(d);
    }
    return out;
}

Sidecar readSidecar(std::string_view path) {
    Sidecar s;
    auto file = Resources::findFile(path, {".sprite.json"});
    if (!file) return s;
    auto text = Resources::loadText(std::string(path) + ".sprite.json");
    try {
        auto j = parseStrictJson(text ? *text : std::string());
        if (!j.is_object()) throw std::runtime_error("not an object");
        if (auto it = j.find("pixelsPerUnit"); it != j.end())
            s.pixelsPerUnit = numbers<1>(*it, "pixelsPerUnit", Sprite::minPixelsPerUnit, Sprite::maxPixelsPerUnit)[0];
        if (auto it = j.find("pivot"); it != j.end()) {
            const auto p = numbers<2>(*it, "pivot", -Sprite::maxPivot, Sprite::maxPivot);
            s.pivot = {p[0], p[1]};
        }
        if (auto it = j.find("rect"); it != j.end()) {
            // Only a coarse range, since the texture's size is not known here. A rect that passes
            // but does not fit is replaced in fitRect, and the pivot and scale are kept.
            const auto r = numbers<4>(*it, "rect", -Texture::maxSize, 2.0 * Texture::maxSize);
            s.rect = {r[0], r[1], r[2], r[3]};
        }
    } catch (const std::exception& e) {
        Log::error("render: {}: {}; using the default sprite settings", file->string(), e.what());
        // A fresh Sidecar drops what was read before the error: with pixelsPerUnit 150 and a bad
        // pivot, the scale goes back to 100.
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
    // The texture keeps the first scale it is given, so a later call does not change it.
    texture->setPixelsPerUnit(side.pixelsPerUnit); // picks the copy drawn for the screen
    std::shared_ptr<Sprite> sprite(
        new Sprite(texture, fitRect(side.rect, *texture, key), side.pivot, side.pixelsPerUnit, key));
    // No lock is held between find and keep, so two threads may each build a sprite for one path;
    // callers must get what keep returns, not the local one.
    return c.keep(key, std::move(sprite));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) return nullptr;
    // worldSize() divides by this, so zero, negative, NaN and infinite values are replaced. The
    // sidecar's limits are not applied here.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = defaultPixelsPerUnit;
    // Fitted before the return statement, which moves both the texture and the name away.
    Rect fitted = fitRect(rect, *texture, name);
    return std::shared_ptr<Sprite>(new Sprite(std::move(texture), fitted, pivot, pixelsPerUnit, std::move(name)));
}

// Textures have a cache of their own, which this leaves filled.
void Sprite::clearCache() { cache().clear(); }

} // namespace engine
