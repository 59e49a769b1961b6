#pragma once
// Two helpers for composing a scene on any screen shape under a camera that fits a design
// width (the view's height changes with the screen):
//
//  - KeepInView keeps an object where the scene puts it, unless that would take the box
//    around it (extentMin..extentMax from its position, plus a margin) beyond an edge of
//    the main camera's view; then it moves the object just far enough back in. Buttons
//    along the top edge use it to stay on screen on wide phones.
//  - FillView scales a background sprite up, keeping its proportions, until it covers the
//    whole view of the main camera (never below the scale the scene gives it).
//  - CanvasFitInside scales a screen-space canvas so that its whole reference resolution
//    fits inside the screen (following the width on screens narrower than the reference,
//    the height on wider ones): the reference rectangle is then exactly the 16:9 view of a
//    letterboxed camera, and elements anchored to an edge sit at the screen's edge. Beside
//    a camera turned onto a portrait screen the canvas turns with it (Canvas::quarterTurn):
//    it is part of the picture.
//
// They run on creation and after every frame's updates, and follow changes of screen size
// at once. On creation they read the view of the main camera as it is then: put a fitting
// camera first in the scene (its creation step fits it).

#include <glm/glm.hpp>

#include "engine/core/component.h"

class KeepInView : public engine::Behaviour {
public:
    /// Registered as "KeepInView": fields "extentMin", "extentMax", "margin".
    static void registerType();

    /// The box to keep visible, relative to the object's position (world units).
    glm::vec2 extentMin{-0.5f, -0.5f};
    glm::vec2 extentMax{0.5f, 0.5f};
    /// Space kept between the box and the edge of the view (world units).
    float margin = 0.1f;

    void awake() override;
    void lateUpdate() override;

private:
    glm::vec3 design_{0.0f};
};

class FillView : public engine::Behaviour {
public:
    /// Registered as "FillView".
    static void registerType();

    void awake() override;
    void lateUpdate() override;

private:
    glm::vec3 baseScale_{1.0f};
    glm::vec2 baseSize_{0.0f};
};

class CanvasFitInside : public engine::Behaviour {
public:
    /// Registered as "CanvasFitInside"; sits beside a Canvas and sets its matchWidthOrHeight.
    static void registerType();

    void awake() override { fit(); }
    void lateUpdate() override { fit(); }

private:
    void fit();
};
