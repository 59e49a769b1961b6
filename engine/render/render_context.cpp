#include "engine/render/render_context.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {
Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }
} // namespace

RenderContext::RenderContext(DrawList& list, SDL_Renderer* renderer, std::uint64_t rendererId, int targetWidth,
                             int targetHeight)
    : list_(list), renderer_(renderer), rendererId_(rendererId), width_(targetWidth), height_(targetHeight) {}

bool RenderContext::rasterising() const { return list_.recording(); }

void RenderContext::setCamera(const Camera* camera) {
    camera_ = camera;
    if (!camera) {
        worldToTarget_ = glm::mat4(1.0f);
        return;
    }
    // Camera space -> viewport pixels (bottom-left) -> target pixels (top-left).
    const Rect r = camera->pixelRect();
    const float halfH = camera->viewSize(), halfW = halfH * camera->aspect();
    const float sx = halfW != 0 ? r.width * 0.5f / halfW : 0.0f;
    const float sy = halfH != 0 ? r.height * 0.5f / halfH : 0.0f;
    glm::mat4 toTarget(1.0f);
    if (camera->quarterTurn) {
        // The view's x runs down the viewport (target +y), its y across it (target +x).
        toTarget[0][0] = 0.0f;
        toTarget[1][1] = 0.0f;
        toTarget[0][1] = halfW != 0 ? r.height * 0.5f / halfW : 0.0f;
        toTarget[1][0] = halfH != 0 ? r.width * 0.5f / halfH : 0.0f;
    } else {
        toTarget[0][0] = sx;
        toTarget[1][1] = -sy;
    }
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
    glm::vec2 corners[4] = {at(localMin.x, localMax.y), at(localMax.x, localMax.y), at(localMax.x, localMin.y),
                            at(localMin.x, localMin.y)};
    // An upright picture (unrotated, the usual sprite) gets its edges on whole pixels, each
    // edge rounded on its own: two pictures that meet edge to edge (tiles of a scrolling
    // row) then share the same pixel boundary, where the rasteriser would otherwise leave a
    // one-pixel gap for some fractional positions of the shared edge.
    // A picture a quarter turn round (through a turned camera) has its edges on the axes too.
    const auto level = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    const bool upright = (level(corners[0].y, corners[1].y) && level(corners[1].x, corners[2].x) &&
                          level(corners[2].y, corners[3].y) && level(corners[3].x, corners[0].x)) ||
                         (camera_ && camera_->quarterTurn && level(corners[0].x, corners[1].x) &&
                          level(corners[1].y, corners[2].y) && level(corners[2].x, corners[3].x) &&
                          level(corners[3].y, corners[0].y));
    if (upright)
        for (glm::vec2& c : corners) c = glm::round(c);
    drawQuad(texture, source, corners, color, flipX, flipY);
}

void RenderContext::drawScreenTexture(Texture& texture, const Rect& r, const Color& color) {
    const float top = static_cast<float>(height_) - r.yMax(), bottom = static_cast<float>(height_) - r.y;
    const glm::vec2 corners[4] = {{r.x, top}, {r.xMax(), top}, {r.xMax(), bottom}, {r.x, bottom}};
    drawQuad(texture, {}, corners, color, false, false);
}

void RenderContext::fillScreenRect(const Rect& r, const Color& color) {
    SDL_Color c = toSdl(color);
    // Only the part on the target: the cost follows the screen, not the rectangle.
    const float x0 = std::max(r.x, 0.0f), x1 = std::min(r.xMax(), static_cast<float>(width_));
    const float top = std::max(static_cast<float>(height_) - r.yMax(), 0.0f);
    const float bottom = std::min(static_cast<float>(height_) - r.y, static_cast<float>(height_));
    if (!(x1 > x0) || !(bottom > top)) return;
    list_.fill(SDL_FRect{x0, top, x1 - x0, bottom - top}, c);
}

void RenderContext::drawQuad(Texture& texture, const Rect& source, const glm::vec2 corners[4], const Color& color,
                             bool flipX, bool flipY) {
    if (color.a <= 0.0f) return;
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    Rect src = source.width > 0 && source.height > 0 ? source : Rect{0, 0, tw, th};
    float u0 = src.x / tw, u1 = src.xMax() / tw, v0 = src.y / th, v1 = src.yMax() / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const glm::vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const float maxPiece = maxTrianglePixels(std::max(texture.width(), texture.height()));
    // The list's own room, reused by every draw into it.
    std::vector<SDL_Vertex>& vertices = list_.shapeScratch().vertices;
    std::vector<int>& indices = list_.shapeScratch().indices;
    vertices.clear();
    indices.clear();
    const SDL_Color c = toSdl(color);
    auto emit = [&](const ClippedPolygon& polygon) {
        const int first = static_cast<int>(vertices.size());
        for (int i = 0; i < polygon.count; ++i)
            vertices.push_back(SDL_Vertex{{polygon.points[i].x, polygon.points[i].y}, c, {polygon.uv[i].x, polygon.uv[i].y}});
        // A fan over the convex outline: 0-1-2, 0-2-3, ... (a whole quad stays 0-1-2, 0-2-3).
        for (int i = 1; i + 1 < polygon.count; ++i) {
            indices.push_back(first);
            indices.push_back(first + i);
            indices.push_back(first + i + 1);
        }
    };
    // A cell is often an upright square, which the renderer would copy as a rectangle of
    // whole texels (losing a cell that spans less than one): a fan around its middle keeps
    // it a shape of triangles.
    auto emitCell = [&](const ClippedPolygon& polygon) {
        glm::vec2 mid(0.0f), midUv(0.0f);
        for (int i = 0; i < polygon.count; ++i) {
            mid += polygon.points[i];
            midUv += polygon.uv[i];
        }
        const float n = static_cast<float>(polygon.count);
        const int centre = static_cast<int>(vertices.size());
        vertices.push_back(SDL_Vertex{{mid.x / n, mid.y / n}, c, {midUv.x / n, midUv.y / n}});
        for (int i = 0; i < polygon.count; ++i)
            vertices.push_back(SDL_Vertex{{polygon.points[i].x, polygon.points[i].y}, c, {polygon.uv[i].x, polygon.uv[i].y}});
        for (int i = 0; i < polygon.count; ++i) {
            indices.push_back(centre);
            indices.push_back(centre + 1 + i);
            indices.push_back(centre + 1 + (i + 1) % polygon.count);
        }
    };
    ClippedPolygon polygon;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    bool rectangle = false;
    if (clipAxisAlignedQuad(corners, uv, w, h, polygon)) {
        // The renderer copies an upright rectangle as a rectangle: keep it one.
        rectangle = true;
        emit(polygon);
    } else {
        if (!clipQuadToTarget(corners, uv, 0.0f, 0.0f, w, h, polygon)) return;
        // The software rasteriser's fixed-point maths overflows (and crashes) on triangles that
        // are large on the screen and in the texture at once: cut the outline into cells
        // small enough for the texture's size.
        glm::vec2 lo = polygon.points[0], hi = polygon.points[0];
        for (int i = 1; i < polygon.count; ++i) {
            lo = glm::min(lo, polygon.points[i]);
            hi = glm::max(hi, polygon.points[i]);
        }
        if ((hi.x - lo.x) * (hi.y - lo.y) <= maxPiece * maxPiece) {
            emit(polygon);
        } else {
            const ClippedPolygon whole = polygon;
            for (float y = std::floor(lo.y / maxPiece) * maxPiece; y < hi.y; y += maxPiece)
                for (float x = std::floor(lo.x / maxPiece) * maxPiece; x < hi.x; x += maxPiece)
                    if (clipPolygon(whole, x, y, x + maxPiece, y + maxPiece, polygon)) emitCell(polygon);
        }
    }
    if (indices.empty()) return;
    SDL_Texture* gpu = texture.gpuTexture(renderer_, rendererId_);
    if (!gpu || !list_.recording()) return;
    // An opaque picture drawn without a see-through tint replaces what is under it.
    const bool blended = !(texture.opaque() && c.a == 255);
    // A tinted rectangle copied with smooth scaling goes through a temporary picture per
    // draw in the software renderer; from the nearest texel it is one pass (sparkles).
    const bool smooth = !(rectangle && (c.r != 255 || c.g != 255 || c.b != 255));
    // The texture's own settings follow its last shape; the list sets them for each.
    texture.setBlended(blended);
    texture.setSmooth(smooth);
    list_.geometry(gpu, texture.gpuSerial(), blended, smooth, vertices.data(), static_cast<int>(vertices.size()),
                   indices.data(), static_cast<int>(indices.size()));
}

float maxTrianglePixels(int textureSize) {
    // Measured: a triangle of about 1000 x 1000 screen pixels from a 1024 px texture
    // crashes, half of either does not. Cells of side s with s * s * size <= 2^26 keep a
    // margin of eight.
    const double size = std::max(1, textureSize);
    return static_cast<float>(std::clamp(std::floor(std::sqrt(67108864.0 / size)), 32.0, 4096.0));
}

bool clipAxisAlignedQuad(const glm::vec2 corners[4], const glm::vec2 uv[4], float width, float height,
                         ClippedPolygon& out) {
    // Corners in drawing order: top-left, top-right, bottom-right, bottom-left (a mirror
    // image swaps them, which is still upright).
    const bool upright = corners[0].y == corners[1].y && corners[2].y == corners[3].y && corners[0].x == corners[3].x &&
                         corners[1].x == corners[2].x;
    if (!upright) return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return true; // nothing to draw
    out.count = 0;
    const double xa = corners[0].x, xb = corners[1].x, ya = corners[0].y, yb = corners[3].y;
    if (xa == xb || ya == yb) return true;
    const double x0 = std::clamp(xa, 0.0, static_cast<double>(width)), x1 = std::clamp(xb, 0.0, static_cast<double>(width));
    const double y0 = std::clamp(ya, 0.0, static_cast<double>(height)), y1 = std::clamp(yb, 0.0, static_cast<double>(height));
    if (x0 == x1 || y0 == y1) return true;
    // Texture coordinates change linearly along each axis.
    auto u = [&](double x) { return uv[0].x + (uv[1].x - uv[0].x) * static_cast<float>((x - xa) / (xb - xa)); };
    auto v = [&](double y) { return uv[0].y + (uv[3].y - uv[0].y) * static_cast<float>((y - ya) / (yb - ya)); };
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        out.points[i] = {static_cast<float>(xs[i]), static_cast<float>(ys[i])};
        out.uv[i] = {u(xs[i]), v(ys[i])};
    }
    out.count = 4;
    return true;
}

bool clipPolygon(const ClippedPolygon& in, float left, float top, float right, float bottom, ClippedPolygon& out) {
    // Sutherland-Hodgman on an outline of up to maxPoints points (clipping a convex outline
    // by a rectangle adds at most four).
    struct P {
        double x, y, u, v;
    };
    P a[ClippedPolygon::maxPoints + 4], b[ClippedPolygon::maxPoints + 4];
    int n = in.count;
    for (int i = 0; i < n; ++i) a[i] = {in.points[i].x, in.points[i].y, in.uv[i].x, in.uv[i].y};
    auto clip = [&](auto distance) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const P& p = a[i];
            const P& q = a[(i + 1) % n];
            const double dp = distance(p), dq = distance(q);
            if (dp >= 0) b[m++] = p;
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                b[m++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
            }
        }
        n = m;
        std::copy(b, b + m, a);
    };
    const double l = left, t = top, r = right, btm = bottom;
    clip([l](const P& p) { return p.x - l; });
    if (n >= 3) clip([r](const P& p) { return r - p.x; });
    if (n >= 3) clip([t](const P& p) { return p.y - t; });
    if (n >= 3) clip([btm](const P& p) { return btm - p.y; });
    if (n < 3 || n > ClippedPolygon::maxPoints) return false;
    out.count = n;
    for (int i = 0; i < n; ++i) {
        out.points[i] = {static_cast<float>(a[i].x), static_cast<float>(a[i].y)};
        out.uv[i] = {static_cast<float>(a[i].u), static_cast<float>(a[i].v)};
    }
    return true;
}

bool clipQuadToTarget(const glm::vec2 corners[4], const glm::vec2 uv[4], float left, float top, float right,
                      float bottom, ClippedPolygon& out) {
    ClippedPolygon quad;
    quad.count = 4;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return false;
        quad.points[i] = corners[i];
        quad.uv[i] = uv[i];
    }
    return clipPolygon(quad, left, top, right, bottom, out);
}

} // namespace engine
