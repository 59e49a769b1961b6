#include "engine/render/sprite_renderer.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_context.h"

namespace engine {

void SpriteRenderer::draw(RenderContext& context) {
    if (sprite_) context.drawSprite(*sprite_, transform().localToWorldMatrix(), color_, flipX, flipY);
}

Bounds SpriteRenderer::worldBounds() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    if (!sprite_) return {glm::vec3(m[3]), glm::vec3(0.0f)};
    const glm::vec2 lo = sprite_->localMin(), hi = sprite_->localMax();
    Bounds b{glm::vec3(m * glm::vec4(lo.x, lo.y, 0, 1)), glm::vec3(0.0f)};
    b.encapsulate(glm::vec3(m * glm::vec4(hi.x, lo.y, 0, 1)));
    b.encapsulate(glm::vec3(m * glm::vec4(hi.x, hi.y, 0, 1)));
    b.encapsulate(glm::vec3(m * glm::vec4(lo.x, hi.y, 0, 1)));
    return b;
}

void SpriteRenderer::registerType() {
    engine::registerType<SpriteRenderer>("SpriteRenderer")
        .inherit("Renderer")
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .property<std::shared_ptr<Sprite>>("sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite)
        .property<Color>("color", &SpriteRenderer::color, &SpriteRenderer::setColor);
}

} // namespace engine
