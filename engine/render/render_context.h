#pragma once
// What a renderer draws with: the frame's draw list (what it records is drawn when the frame
// is shown, see DrawList), the SDL renderer that pictures are uploaded to, the camera being
// drawn and helpers that turn world-space quads into textured triangles. A context lives for
// one camera of one frame (or for the GUI pass, without a camera); never keep it.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/rect.h"

struct SDL_Renderer;

namespace engine {

class Camera;
class DrawList;
class Sprite;
class Texture;

/// A convex outline of up to eight points with their texture coordinates: a quad after it
/// was clipped to the render target.
struct ClippedPolygon {
    static constexpr int maxPoints = 8;
    glm::vec2 points[maxPoints];
    glm::vec2 uv[maxPoints];
    int count = 0;
};

/// Clips a quad (corners in target pixels, in order around it, and their texture
/// coordinates) to the rectangle left..right x top..bottom. False when nothing of it is
/// inside or a corner is not finite. Every draw clips to its target, so what a picture
/// costs follows the part of it on the screen, however large it is drawn, and the
/// rasteriser never sees coordinates far outside the target.
bool clipQuadToTarget(const glm::vec2 corners[4], const glm::vec2 uv[4], float left, float top, float right,
                      float bottom, ClippedPolygon& out);
/// The same for a convex outline.
bool clipPolygon(const ClippedPolygon& in, float left, float top, float right, float bottom, ClippedPolygon& out);
/// An upright quad (top-left, top-right, bottom-right, bottom-left) clipped to the target
/// as a rectangle of four points (none when it is off the target); false when the quad is
/// not upright.
bool clipAxisAlignedQuad(const glm::vec2 corners[4], const glm::vec2 uv[4], float width, float height,
                         ClippedPolygon& out);
/// The largest side, in screen pixels, of the cells that a turned picture of a texture of
/// this size (its larger side, pixels) is drawn in.
float maxTrianglePixels(int textureSize);

class RenderContext {
public:
    /// Draws into `list` (which outlives the context); `targetWidth`/`targetHeight`: size of
    /// the render target in pixels.
    RenderContext(DrawList& list, SDL_Renderer* renderer, std::uint64_t rendererId, int targetWidth, int targetHeight);

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    std::uint64_t rendererId() const { return rendererId_; }
    int targetWidth() const { return width_; }
    int targetHeight() const { return height_; }

    /// The camera being drawn (nullptr in the GUI pass).
    const Camera* camera() const { return camera_; }
    /// Switches to a camera: world-space draws go through its view and viewport.
    void setCamera(const Camera* camera);
    /// False: the frame is not going to be shown (nobody reads it); the render and UI
    /// passes then draw nothing into it, and a draw that still comes records nothing.
    bool rasterising() const;

    /// A world point in the target's pixel coordinates (origin top-left, as SDL draws).
    glm::vec2 worldToTarget(const glm::vec3& world) const;

    /// Draws the sprite as a quad placed by `localToWorld` (the transform's world matrix),
    /// tinted by `color` (alpha included). Mirrors the picture when flipX/flipY are set.
    void drawSprite(const Sprite& sprite, const glm::mat4& localToWorld, const Color& color, bool flipX = false,
                    bool flipY = false);
    /// Draws the texture region `source` (pixels from the texture's top-left; empty: the
    /// whole texture) on the local rectangle localMin..localMax (world units before
    /// `localToWorld`; min is the bottom-left corner).
    void drawTexture(Texture& texture, const Rect& source, glm::vec2 localMin, glm::vec2 localMax,
                     const glm::mat4& localToWorld, const Color& color, bool flipX = false, bool flipY = false);
    /// Draws the whole texture stretched over a screen rectangle (pixels, origin
    /// bottom-left), ignoring the camera.
    void drawScreenTexture(Texture& texture, const Rect& screenRect, const Color& color);
    /// Fills a screen rectangle (pixels, origin bottom-left) with a colour, replacing what
    /// is there (no blending).
    void fillScreenRect(const Rect& screenRect, const Color& color);

private:
    void drawQuad(Texture& texture, const Rect& source, const glm::vec2 corners[4], const Color& color, bool flipX,
                  bool flipY);

    DrawList& list_;
    SDL_Renderer* renderer_;
    std::uint64_t rendererId_;
    int width_, height_;
    const Camera* camera_ = nullptr;
    glm::mat4 worldToTarget_{1.0f};
};

} // namespace engine
