/*
 * Passes its sprite with the object's world matrix, tint and flips to the render context, and
 * derives the bounds from that same matrix.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_context.h"

namespace engine {

void SpriteRenderer::draw(RenderContext& context) {
    if (sprite_) context.drawSprite(*sprite_, transform().localToWorldMatrix(), color_, flipX, flipY);
}

void SpriteRenderer::listTextures(std::vector<Texture*>& out) const {
    if (sprite_ && sprite_->texture()) out.push_back(sprite_->texture().get());
}

Bounds SpriteRenderer::worldBounds() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    // The matrix's fourth column is its translation, so the bounds collapse to the object's
    // position.
    if (!sprite_) return Bounds::at(glm::vec3(m[3]));
    // A 200x100 pixel sprite at scale 100 with a centred pivot spans (-1, -0.5) to (1, 0.5) before
    // the matrix.
    return Bounds::ofRect(m, sprite_->localMin(), sprite_->localMax());
}

void SpriteRenderer::registerType() {
    // Qualified because the member registerType() hides the free template.
    engine::registerType<SpriteRenderer>("SpriteRenderer")
        .inherit<Renderer>()
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .property<std::shared_ptr<Sprite>>("sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite)
        .property<Color>("color", &SpriteRenderer::color, &SpriteRenderer::setColor);
}

} // namespace engine
