#pragma once
// A frame's drawing, recorded: every clear, fill, clip and textured shape that the frame's
// passes ask for, in order, replayed into the renderer when the frame is shown. Recording
// first lets the render system see, before a pixel is touched, whether a frame shows the
// picture that is already on the screen (a window then keeps it and nothing is drawn), and
// how far the picture moved since the one shown before (a resting window's rate follows it).
//
// A recorded shape names its uploaded texture and that upload's serial (Texture::gpuSerial),
// so a texture uploaded anew counts as a change even where the renderer gives it the address
// of an old one. The textures a list names stay valid until the render system's next
// beginFrame (textures replaced or destroyed meanwhile are freed there, not at once).

#include <cstdint>
#include <vector>

#include <SDL.h>

namespace engine {

class DrawList {
public:
    /// How a frame's picture differs from an earlier one (motionSince).
    struct Change {
        /// Anything differs (a shape, a colour, a texture, the order, a clip).
        bool changed = false;
        /// The same shapes in the same order, moved or recoloured: pixels and levels tell by
        /// how much. False when something appeared, went or took another picture.
        bool measured = true;
        /// Largest distance a corner of a shape moved, target pixels.
        float pixels = 0.0f;
        /// Largest change of a colour channel of a shape or a fill, 0..255 levels.
        float levels = 0.0f;
    };

    /// Empties the list for a new frame. `recording` false: the frame is not going to be
    /// shown, and what is asked of the list is dropped.
    void begin(bool recording);
    bool recording() const { return recording_; }

    /// Clips what follows to `rect` (target pixels, origin top-left); nullptr: no clip.
    void setClip(const SDL_Rect* rect);
    /// The clip in force: false when there is none.
    bool clip(SDL_Rect& out) const;
    /// Fills the whole target with `color`, whatever the clip.
    void clearTarget(SDL_Color color);
    /// Fills `rect` with `color`, replacing what is there (no blending).
    void fill(const SDL_FRect& rect, SDL_Color color);
    /// Triangles of `texture` (upload `serial`): `indices` count from the first of `vertices`.
    /// `blended`: mixed with what is under it, else replacing it; `smooth`: sampled smoothly,
    /// else from the nearest texel.
    void geometry(SDL_Texture* texture, std::uint64_t serial, bool blended, bool smooth, const SDL_Vertex* vertices,
                  int vertexCount, const int* indices, int indexCount);

    /// Draws the list into `renderer`, in order; the renderer's clip is left off.
    void replay(SDL_Renderer* renderer) const;
    /// How this list's picture differs from `before`'s.
    Change changeSince(const DrawList& before) const;
    /// Shapes, fills, clears and clips recorded.
    std::size_t size() const { return ops_.size(); }

    void swap(DrawList& other) noexcept;

    /// Room that a context builds one shape's triangles in before geometry() takes them. It
    /// stays with its list (a swap leaves it), so building shapes allocates only while the
    /// largest one so far grows.
    struct ShapeScratch {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    ShapeScratch& shapeScratch() { return shapeScratch_; }

private:
    enum class Kind : std::uint8_t { Clip, Clear, Fill, Geometry };
    struct Op {
        Kind kind = Kind::Clip;
        bool on = false;      // Clip: a clip rectangle, not none; Geometry: blended
        bool smooth = false;  // Geometry
        SDL_Color color{};    // Clear, Fill
        SDL_Rect clip{};      // Clip
        SDL_FRect rect{};     // Fill
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };

    std::vector<Op> ops_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    bool recording_ = false;
    bool clipOn_ = false;
    SDL_Rect clip_{};
    ShapeScratch shapeScratch_;
};

} // namespace engine
