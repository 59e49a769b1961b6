#pragma once
// Orthographic cameras fitted to the device screen. Each sits on a camera's scene object
// and works on that camera.
//
//  - ScaleWidthCamera: every frame, exactly targetWidth design pixels span the screen width.
//  - PixelDensityCamera: every frame, one world unit is pixelsToUnits screen pixels.
//    Both also fit once on creation, so components that measure the view on creation see
//    the fitted one.
//  - FixedCameraRatio: at every change of screen size, a fixed design height of 9/16 of
//    the design width on screens wider than 16:9 (pillarboxed beyond 1.2 times 16:9),
//    width fitting from 4:3 (exclusive) to 16:9, and a fixed design height of 3/4 of the
//    design width with bars top and bottom on 4:3 and narrower screens.
//  - CameraResolution: at every change of screen size, letterboxes or pillarboxes its
//    camera to 16:9, and clears the whole screen to black before the camera draws.
//
// Design pixels are world units times pixelsToUnits; orthographic size = visible design
// height / pixelsToUnits / 2. Arithmetic is single precision; "nearest" rounds halves to
// the even neighbour. Each fit is traced as "camera.fit".

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace camera_fit {
/// The integer nearest to v, halves to the even neighbour (1327.5 -> 1328, 994.5 -> 994).
int nearest(float v);
}

class ScaleWidthCamera : public engine::Behaviour {
public:
    /// Registered as "ScaleWidthCamera": fields "targetWidth", "pixelsToUnits",
    /// "turnOnPortrait"; method "setTargetWidth", whose one argument in a scene file is
    /// [newTargetWidth, time].
    static void registerType();

    int targetWidth = 640;
    float pixelsToUnits = 100.0f;
    /// On a screen taller than wide, turn the view a quarter turn (Camera::quarterTurn) and
    /// lay targetWidth along the screen's height: a landscape stage fills a portrait screen
    /// at the size it has on the same screen held landscape.
    bool turnOnPortrait = false;
    /// Last computed visible height in design pixels.
    int height = 0;

    /// Tweens targetWidth (truncated at every step) to newTargetWidth over `time` seconds.
    void setTargetWidth(int newTargetWidth, float time);

    void awake() override;
    void update() override;

private:
    // Editor-wired calls carry one argument: (newTargetWidth, time).
    void setTargetWidthFromEvent(glm::vec2 widthAndTime);
    engine::Handle<engine::Camera> camera_;
    float traced_ = -1.0f;
    bool tracedTurn_ = false;
};

class PixelDensityCamera : public engine::Behaviour {
public:
    /// Registered as "PixelDensityCamera": field "pixelsToUnits".
    static void registerType();

    float pixelsToUnits = 100.0f;

    void awake() override;
    void update() override;

private:
    engine::Handle<engine::Camera> camera_;
    float traced_ = -1.0f;
};

class FixedCameraRatio : public engine::Behaviour {
public:
    /// Registered as "FixedCameraRatio": field "targetWidth"; method "setTargetWidth", whose
    /// one argument in a scene file is [newTargetWidth, time].
    static void registerType();

    int targetWidth = 1770;
    /// Last computed visible height in design pixels.
    int height = 0;
    /// Screen size of the last fit (0 x 0 until the first).
    int ScreenSizeX = 0, ScreenSizeY = 0;

    /// Tweens targetWidth to newTargetWidth over `time` seconds; the view follows only at
    /// the next change of screen size.
    void setTargetWidth(int newTargetWidth, float time);

    void awake() override;
    void update() override;

private:
    void setTargetWidthFromEvent(glm::vec2 widthAndTime);
    void fit(int w, int h);
    float pixelsToUnits_ = 100.0f;
    engine::Handle<engine::Camera> camera_;
};

class CameraResolution : public engine::Behaviour {
public:
    /// Registered as "CameraResolution".
    static void registerType();

    /// Screen size of the last fit.
    int ScreenSizeX = 0, ScreenSizeY = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override { fitIfResized(); }
    void update() override { fitIfResized(); }

private:
    void fitIfResized();
    void paintBars(engine::Camera&);
    engine::Handle<engine::Camera> camera_;
};
