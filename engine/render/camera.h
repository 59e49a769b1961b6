#pragma once
// Orthographic cameras. A camera looks along its local +z axis (so with the usual set-up,
// a camera at z = -10 and sprites at z = 0, a larger z is further away) and shows
// 2 * orthographicSize world units vertically in its viewport; the width follows the
// viewport's aspect ratio. Rotation of the camera's scene object turns the view; its
// scale is ignored. Nothing is clipped by distance.
//
// Screen points are pixels with the origin at the bottom-left of the screen; their z is
// the distance in world units in front of the camera.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/rect.h"

namespace engine {

class RenderLists;
class World;

/// What a camera does to its viewport before drawing (stored in scene files as the number).
enum class CameraClearFlags { SolidColor = 0, DepthOnly = 1, Nothing = 2 };
constexpr auto enumValues(CameraClearFlags) {
    return std::array{CameraClearFlags::SolidColor, CameraClearFlags::DepthOnly, CameraClearFlags::Nothing};
}

class Camera : public Behaviour {
public:
    static void registerType();
    ~Camera() override;

    // Editor-set fields ------------------------------------------------------------------
    /// Half the visible height in world units, minOrthographicSize..maxOrthographicSize
    /// (scene files are refused outside that; a value set in code outside it is drawn and
    /// converted at the nearest limit, logged once).
    float orthographicSize = 5.0f;
    static constexpr float minOrthographicSize = 0.01f, maxOrthographicSize = 1.0e6f;
    /// The orthographic size in use: orthographicSize within its limits.
    float viewSize() const;
    /// Cameras draw in increasing depth; a later camera draws over an earlier one.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::black();
    /// Bit (1 << layer) of each scene-object layer drawn; -1 draws every layer, 0 none.
    int cullingMask = -1;
    /// The viewport: normalised screen rectangle (origin bottom-left, 0..1 of the screen).
    glm::vec2 viewportPosition{0.0f, 0.0f};
    glm::vec2 viewportSize{1.0f, 1.0f};
    /// The view turned a quarter turn on the screen: the view's top towards the viewport's
    /// right edge, its right towards the bottom. Set by the screen fitters on a portrait
    /// screen, so that a stage designed across a landscape screen fills a portrait one.
    /// Viewport points stay in the view's own frame (x across the view, y up it); only the
    /// conversions to and from screen pixels, and drawing, turn.
    bool quarterTurn = false;

    /// Called just before this camera clears and draws its viewport, every frame it draws.
    CallbackList<Camera&> beforeRender;

    // Viewport ---------------------------------------------------------------------------
    Rect rect() const { return {viewportPosition.x, viewportPosition.y, viewportSize.x, viewportSize.y}; }
    void setRect(const Rect& r) {
        viewportPosition = r.position();
        viewportSize = r.size();
    }
    /// The viewport in screen pixels (origin bottom-left) for the current screen size.
    Rect pixelRect() const;
    /// Width over height of the view: of the viewport in pixels, or, turned, its height over
    /// its width (1 for an empty viewport).
    float aspect() const;
    /// Screen pixels per world unit (0 for an empty viewport).
    float pixelsPerUnit() const;
    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1u << layer)) != 0; }

    // Conversions ------------------------------------------------------------------------
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;
    /// Screen pixels (x, y) and distance in front of the camera (z).
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    /// The world point at screen pixel (x, y), z world units in front of the camera.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    /// Normalised position in the viewport ((0, 0) bottom-left, (1, 1) top-right) and z.
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewport) const;

    /// The first enabled camera, active in the hierarchy, of a scene object tagged
    /// "MainCamera" in the current world; nullptr when none. "First" is the order in which
    /// the cameras ran their creation step (for cameras created on active objects, the
    /// order of creation). Does not allocate.
    static Camera* main();
    /// Every enabled camera active in the hierarchy of the world, by increasing depth
    /// (cameras of equal depth in the order they were created).
    static void camerasByDepth(const World& world, std::vector<Camera*>& out);

    void awake() override;

private:
    RenderLists* lists_ = nullptr; // the world's, from the creation step on
    mutable bool sizeReported_ = false;
};

} // namespace engine
