#include "engine/render/render_context.h"

#include "engine/render/raster_clock.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {
Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }
} // namespace

RenderContext::RenderContext(SDL_Renderer* renderer, std::uint64_t rendererId, int targetWidth, int targetHeight)
    : renderer_(renderer), rendererId_(rendererId), width_(targetWidth), height_(targetHeight) {}

void RenderContext::setCamera(const Camera* camera) {
    camera_ = camera;
    if (!camera) {
        worldToTarget_ = glm::mat4(1.0f);
        return;
    }
    // Camera space -> viewport pixels (bottom-left) -> target pixels (top-left).
    const Rect r = camera->pixelRect();
    const float halfH = camera->orthographicSize, halfW = camera->orthographicSize * camera->aspect();
    const float sx = halfW != 0 ? r.width * 0.5f / halfW : 0.0f;
    const float sy = halfH != 0 ? r.height * 0.5f / halfH : 0.0f;
    glm::mat4 toTarget(1.0f);
    toTarget[0][0] = sx;
    toTarget[1][1] = -sy;
    toTarget[3][0] = r.x + r.width * 0.5f;
    toTarget[3][1] = static_cast<float>(height_) - (r.y + r.height * 0.5f);
    worldToTarget_ = toTarget * camera->worldToCameraMatrix();
}

glm::vec2 RenderContext::worldToTarget(const glm::vec3& world) const {
    return glm::vec2(worldToTarget_ * glm::vec4(world, 1.0f));
}

void RenderContext::drawSprite(const Sprite& sprite, const glm::mat4& localToWorld, const Color& color, bool flipX,
                               bool flipY) {
    if (!sprite.texture()) return;
    drawTexture(*sprite.texture(), sprite.rect(), sprite.localMin(), sprite.localMax(), localToWorld, color, flipX,
                flipY);
}

void RenderContext::drawTexture(Texture& texture, const Rect& source, glm::vec2 localMin, glm::vec2 localMax,
                                const glm::mat4& localToWorld, const Color& color, bool flipX, bool flipY) {
    const glm::mat4 m = worldToTarget_ * localToWorld;
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    // Corners: top-left, top-right, bottom-right, bottom-left (as the picture is stored).
    const glm::vec2 corners[4] = {at(localMin.x, localMax.y), at(localMax.x, localMax.y), at(localMax.x, localMin.y),
                                  at(localMin.x, localMin.y)};
    drawQuad(texture, source, corners, color, flipX, flipY);
}

void RenderContext::drawScreenTexture(Texture& texture, const Rect& r, const Color& color) {
    const float top = static_cast<float>(height_) - r.yMax(), bottom = static_cast<float>(height_) - r.y;
    const glm::vec2 corners[4] = {{r.x, top}, {r.xMax(), top}, {r.xMax(), bottom}, {r.x, bottom}};
    drawQuad(texture, {}, corners, color, false, false);
}

void RenderContext::fillScreenRect(const Rect& r, const Color& color) {
    SDL_Color c = toSdl(color);
    SDL_FRect rect{r.x, static_cast<float>(height_) - r.yMax(), r.width, r.height};
    RasterClock::Scope raster;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &rect);
}

void RenderContext::drawQuad(Texture& texture, const Rect& source, const glm::vec2 corners[4], const Color& color,
                             bool flipX, bool flipY) {
    if (color.a <= 0.0f) return;
    SDL_Texture* gpu = texture.gpuTexture(renderer_, rendererId_);
    if (!gpu) return;
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    Rect src = source.width > 0 && source.height > 0 ? source : Rect{0, 0, tw, th};
    float u0 = src.x / tw, u1 = src.xMax() / tw, v0 = src.y / th, v1 = src.yMax() / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const SDL_Color c = toSdl(color);
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{corners[i].x, corners[i].y}, c, uv[i]};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    RasterClock::Scope raster;
    SDL_RenderGeometry(renderer_, gpu, v, 4, indices, 6);
}

} // namespace engine
