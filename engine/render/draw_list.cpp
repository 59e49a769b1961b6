/*
 * Records a frame's drawing as a list of operations that can be played on an SDL renderer or
 * compared with another list. begin() decides whether calls are kept; setClip, clearTarget, fill
 * and geometry then append in drawing order, with vertices and indices in two shared arrays that
 * operations refer to by offset. replay() issues the operations in the same order. changeSince()
 * pairs two lists position by position and measures how far shapes and colours moved, and swap()
 * lets two lists trade contents without copying.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
// Compares bits, so 0.0 and -0.0 count as different; that reports a change, but one of 0 pixels.
bool sameRect(const SDL_FRect& a, const SDL_FRect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The largest difference in one channel, 0 to 255: (10, 20, 30, 255) against (10, 50, 25, 255)
// gives 30.
float levelsBetween(SDL_Color a, SDL_Color b) {
    return static_cast<float>(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}));
}

float farthestCorner(const SDL_FRect& a, const SDL_FRect& b) {
    const float dx0 = a.x - b.x, dy0 = a.y - b.y;
    const float dx1 = (a.x + a.w) - (b.x + b.w), dy1 = (a.y + a.h) - (b.y + b.h);
    return std::max(std::hypot(dx0, dy0), std::hypot(dx1, dy1));
}

} // namespace

// With recording false the drawing calls below do nothing and the list stays empty. Clearing the
// vectors keeps their memory for the next frame. The clip starts off, as it does in replay(), so
// the first setClip is judged against the right state.
void DrawList::begin(bool recording) {
    recording_ = recording;
    ops_.clear();
    vertices_.clear();
    indices_.clear();
    clipOn_ = false;
}

void DrawList::setClip(const SDL_Rect* rect) {
    if (!recording_) return;
    const bool on = rect != nullptr;
    // Skips a call that changes nothing: clip off twice, or the same rectangle again. Redundant
    // operations would otherwise also count when two lists are compared.
    if (on == clipOn_ && (!on || sameRect(*rect, clip_))) return;
    clipOn_ = on;
    if (on) clip_ = *rect;
    Op op;
    op.kind = Kind::Clip;
    op.on = on;
    if (on) op.clip = *rect;
    ops_.push_back(op);
}

bool DrawList::clip(SDL_Rect& out) const {
    // out is left untouched when no clip is set.
    if (clipOn_) out = clip_;
    return clipOn_;
}

void DrawList::clearTarget(SDL_Color color) {
    if (!recording_) return;
    Op op;
    op.kind = Kind::Clear;
    op.color = color;
    ops_.push_back(op);
}

void DrawList::fill(const SDL_FRect& rect, SDL_Color color) {
    if (!recording_) return;
    Op op;
    op.kind = Kind::Fill;
    op.rect = rect;
    op.color = color;
    ops_.push_back(op);
}

void DrawList::geometry(SDL_Texture* texture, std::uint64_t serial, bool blended, bool smooth, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount) {
    // Empty shapes are dropped here, so recorded geometry has at least one vertex and one index.
    if (!recording_ || !texture || vertexCount <= 0 || indexCount <= 0) return;
    Op op;
    op.kind = Kind::Geometry;
    op.texture = texture;
    // Not used for drawing; changeSince compares it along with the texture pointer.
    op.serial = serial;
    op.on = blended;
    op.smooth = smooth;
    // Offsets rather than pointers, because the arrays may move as they grow. The indices stay
    // relative to the shape's own first vertex: after a shape of 4 vertices the next has
    // firstVertex 4, yet its indices still start from 0.
    op.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    op.vertexCount = static_cast<std::uint32_t>(vertexCount);
    op.firstIndex = static_cast<std::uint32_t>(indices_.size());
    op.indexCount = static_cast<std::uint32_t>(indexCount);
    // The vertices and indices are copied, so the caller may reuse its arrays at once. The texture
    // is kept only as a pointer and must still exist when the list is replayed.
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    ops_.push_back(op);
}

void DrawList::replay(SDL_Renderer* renderer) const {
    // Tracks the clip in force during playback, so that a clear can lift it and put it back. The
    // renderer's own clip is reset first, since the recording assumes it starts off.
    bool clipOn = false;
    SDL_Rect clip{};
    SDL_RenderSetClipRect(renderer, nullptr);
    for (const Op& op : ops_) {
        switch (op.kind) {
        case Kind::Clip:
            clipOn = op.on;
            clip = op.clip;
            SDL_RenderSetClipRect(renderer, op.on ? &op.clip : nullptr);
            break;
        case Kind::Clear:
            // A clear is meant for the whole target, whatever clip surrounds it in the list.
            if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderClear(renderer);
            if (clipOn) SDL_RenderSetClipRect(renderer, &clip);
            break;
        case Kind::Fill:
            // Without blending the colour replaces what is there, alpha included.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRectF(renderer, &op.rect);
            break;
        case Kind::Geometry:
            // Set for every shape: one texture may be drawn blended and replacing in one frame.
            SDL_SetTextureBlendMode(op.texture, op.on ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(op.texture, op.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            // Passing the shape's first vertex as the base makes its relative indices fit.
            SDL_RenderGeometry(renderer, op.texture, vertices_.data() + op.firstVertex, static_cast<int>(op.vertexCount),
                               indices_.data() + op.firstIndex, static_cast<int>(op.indexCount));
            break;
        }
    }
    // Leaves the renderer unclipped for whatever is drawn next.
    if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
}

// Reports the largest move in pixels and the largest colour step found over all paired operations.
// When the lists cannot be paired it returns early with measured false, and then pixels and levels
// cover only the operations before that point and must not be relied on.
DrawList::Change DrawList::changeSince(const DrawList& before) const {
    Change c;
    if (ops_.size() != before.ops_.size()) {
        c.changed = true;
        c.measured = false;
        return c;
    }
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& a = ops_[i];
        const Op& b = before.ops_[i];
        // Operations must agree in kind, texture and counts before their contents can be compared.
        // The on flag is tested here only for clips; for geometry it means blending, which is
        // handled below as a change that can still be measured.
        const bool sameShape = a.kind == b.kind && a.texture == b.texture && a.serial == b.serial &&
                               a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
                               (a.kind != Kind::Clip || a.on == b.on);
        if (!sameShape) {
            c.changed = true;
            c.measured = false;
            return c;
        }
        switch (a.kind) {
        case Kind::Clip:
            // A moved clip can uncover or hide any amount of the picture, so no distance is given
            // for it.
            if (!sameRect(a.clip, b.clip)) {
                c.changed = true;
                c.measured = false;
                return c;
            }
            break;
        case Kind::Clear:
        case Kind::Fill:
            if (!sameColor(a.color, b.color)) {
                c.changed = true;
                c.levels = std::max(c.levels, levelsBetween(a.color, b.color));
            }
            if (a.kind == Kind::Fill && !sameRect(a.rect, b.rect)) {
                c.changed = true;
                c.pixels = std::max(c.pixels, farthestCorner(a.rect, b.rect));
            }
            break;
        case Kind::Geometry: {
            // Blended once it fades, smooth or not once tinted: the same shape, drawn otherwise.
            if (a.on != b.on || a.smooth != b.smooth) c.changed = true;
            // Each list has its own arrays and offsets; the equal counts checked above keep both
            // ranges the same length.
            const SDL_Vertex* va = vertices_.data() + a.firstVertex;
            const SDL_Vertex* vb = before.vertices_.data() + b.firstVertex;
            // A shape that shows another part of its picture (a flip-book's next frame) has
            // changed without moving: changed, by 0 pixels.
            if (std::memcmp(va, vb, a.vertexCount * sizeof(SDL_Vertex)) != 0) {
                c.changed = true;
                for (std::uint32_t v = 0; v < a.vertexCount; ++v) {
                    c.pixels = std::max(c.pixels, std::hypot(va[v].position.x - vb[v].position.x,
                                                             va[v].position.y - vb[v].position.y));
                    c.levels = std::max(c.levels, levelsBetween(va[v].color, vb[v].color));
                    // A shape that shows another part of its picture (a frame of a flip-book)
                    // has not moved, but it has changed.
                }
            }
            // With other indices the corners join up differently, so vertex moves no longer
            // describe the change.
            if (std::memcmp(indices_.data() + a.firstIndex, before.indices_.data() + b.firstIndex,
                            a.indexCount * sizeof(int)) != 0) {
                c.changed = true;
                c.measured = false;
                return c;
            }
            break;
        }
        }
    }
    return c;
}

// The recording and clip state go along with the arrays, so each list still matches its own
// operations afterwards.
void DrawList::swap(DrawList& other) noexcept {
    ops_.swap(other.ops_);
    vertices_.swap(other.vertices_);
    indices_.swap(other.indices_);
    std::swap(recording_, other.recording_);
    std::swap(clipOn_, other.clipOn_);
    std::swap(clip_, other.clip_);
}

} // namespace engine
