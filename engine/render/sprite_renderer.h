#pragma once
// Draws a sprite at its scene object's transform (position, rotation, scale, in world
// space), tinted by a colour whose alpha is the opacity.

#include <memory>

#include "engine/core/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    /// Registered as "SpriteRenderer" with the fields "sprite", "color", "flipX", "flipY" and
    /// those of "Renderer".
    static void registerType();

    /// The sprite drawn; nullptr draws nothing. Shared: the renderer keeps it alive.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    /// Tint multiplied with the picture; alpha 0 is invisible.
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

    /// Mirrors the picture about the pivot (the bounds stay the same).
    bool flipX = false;
    bool flipY = false;

    void draw(RenderContext& context) override;
    void listTextures(std::vector<Texture*>& out) const override;
    Bounds worldBounds() const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
};

} // namespace engine
