/*
 * Registers the render components in a fixed order, Renderer first, then SpriteRenderer and
 * Camera.
 */
#include "engine/render/register.h"

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void registerRenderTypes() {
    Renderer::registerType();
    SpriteRenderer::registerType();
    Camera::registerType();
}

} // namespace engine
