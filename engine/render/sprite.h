#pragma once
// Sprites: a region of a texture with a pivot and a scale from pixels to world units.
//
// A sprite resource "sprites/x" is the picture sprites/x.png, optionally described by a
// sidecar sprites/x.sprite.json: {"pixelsPerUnit": 150, "pivot": [0.5, 0.5], "rect": [x, y, w, h]}.
// `rect` is in pixels of the picture, measured from its top-left corner as image files are
// (default: the whole picture); `pivot` is normalised within the rect with (0, 0) at its
// bottom-left corner and (1, 1) at its top-right (default: the centre); pixelsPerUnit
// defaults to 100. A broken sidecar is logged and the defaults are used.

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
public:
    static constexpr const char* resourceKind = "sprite";
    /// load() is safe on any thread (scene loads decode in parallel).
    static constexpr bool concurrentLoad = true;
    static constexpr float defaultPixelsPerUnit = 100.0f;
    /// What a sprite's settings file may give: pixels per unit, and the pivot's distance from
    /// the picture in picture sizes (a pivot far outside would place the sprite beyond any
    /// screen, a tiny density would make it larger than a float).
    static constexpr double minPixelsPerUnit = 0.01, maxPixelsPerUnit = 100000.0, maxPivot = 100.0;

    /// The sprite at the path, shared with every other user of the path; nullptr (logged
    /// once) when its picture is missing. Thread-safe.
    static std::shared_ptr<Sprite> load(std::string_view path);
    /// A sprite made in code. `rect` is in texture pixels from the top-left (an empty rect:
    /// the whole texture). nullptr without a texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect = {},
                                          glm::vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = defaultPixelsPerUnit, std::string name = {});
    /// Drops every cached path (tests that change the resource roots).
    static void clearCache();

    const std::string& resourcePath() const { return path_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// Region of the texture in pixels, from its top-left corner.
    const Rect& rect() const { return rect_; }
    /// Normalised within the rect, (0, 0) = bottom-left.
    glm::vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Size in world units (rect size / pixels per unit).
    glm::vec2 worldSize() const { return rect_.size() / pixelsPerUnit_; }
    /// The sprite's corners in its own units, relative to the pivot: bottom-left, top-right.
    glm::vec2 localMin() const { return -pivot_ * worldSize(); }
    glm::vec2 localMax() const { return (glm::vec2(1.0f) - pivot_) * worldSize(); }

private:
    Sprite(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot, float ppu, std::string path);

    std::shared_ptr<Texture> texture_;
    Rect rect_;
    glm::vec2 pivot_;
    float pixelsPerUnit_;
    std::string path_;
};

} // namespace engine
