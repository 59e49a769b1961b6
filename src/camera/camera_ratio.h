#pragma once
// Keeps one camera's view at a wanted width-to-height ratio on any screen: a screen wider
// than wanted gets bars left and right, a narrower one bars top and bottom. The bars are
// painted black by a second camera, "BackgroundCam", made the first time bars are needed
// (it draws no layer and sits below every other camera). Static read-only properties give
// the fitted view in screen pixels and the pointer relative to it.
//
// The fit is process-wide: one fitted camera, and the CameraRatio whose creation step ran
// last wins. It is computed on creation and again only when code calls SetCamera().

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/rect.h"

class CameraRatio : public engine::Behaviour {
public:
    /// Registered as "CameraRatio" with the fields "_wantedAspectRatio", "_turnOnPortrait" and the
    /// method "SetCamera".
    static void registerType();

    /// Width over height of the view to keep (16:9 by default).
    float _wantedAspectRatio = 1.7777778f;
    /// On a screen taller than wide, turn the view a quarter turn (Camera::quarterTurn) and
    /// fit it to the screen measured the other way round: a landscape picture then fills a
    /// portrait screen instead of a thin band across it.
    bool _turnOnPortrait = false;
    /// The ratios a scene may ask for (width / height): from a very tall to a very wide screen.
    static constexpr float minAspectRatio = 0.1f, maxAspectRatio = 10.0f;

    /// The ratio SetCamera fits to (copied from _wantedAspectRatio on creation).
    static float wantedAspectRatio;
    /// Copy of _turnOnPortrait, taken with it.
    static bool turnOnPortrait;
    /// The fitted camera.
    static engine::Handle<engine::Camera> cam;
    /// The bar-painting camera; empty until a fit needs bars (and after its scene unloads).
    static engine::Handle<engine::Camera> backgroundCam;

    /// Fits cam's viewport to wantedAspectRatio for the current screen and makes or
    /// removes "BackgroundCam". The ratios are compared cut to two decimals: a screen that
    /// agrees in those gets the whole screen. Does nothing without a fitted camera.
    static void SetCamera();

    // The fitted view in screen pixels (origin bottom-left), read afresh at every call from
    // the screen size and cam's viewport; single-precision products, truncated where an int
    // is returned. Without a fitted camera they read the whole screen.
    static int screenWidth();
    static int screenHeight();
    static int xOffset();
    static int yOffset();
    static engine::Rect screenRect();
    /// The pointer relative to the view's bottom-left corner (not clamped; z unchanged).
    static glm::vec3 mousePosition();
    /// The pointer clamped to the view (no offset subtracted).
    static glm::vec2 guiMousePosition();
    /// The same two for a given pointer position (screen pixels, bottom-left origin).
    static glm::vec3 mousePositionOf(const glm::vec3& pointer);
    static glm::vec2 guiMousePositionOf(const glm::vec2& pointer);

    void awake() override;
    /// SetCamera() for editor-wired events (they call methods of a component).
    void refit() { SetCamera(); }
};

/// Fits its camera again with CameraRatio::SetCamera() whenever the screen changes size (a
/// turned phone, a resized window), with the wanted ratio of the CameraRatio beside it. Every
/// camera of a scene that carries a CameraRatio can carry one; the last to refit becomes
/// CameraRatio::cam, as the last creation step does.
class RefitOnScreenChange : public engine::Behaviour {
public:
    /// Registered as "RefitOnScreenChange".
    static void registerType();

    void awake() override;
    void lateUpdate() override;

private:
    int width_ = 0, height_ = 0;
};
