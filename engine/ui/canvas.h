#pragma once
// A canvas: the root of a tree of UI elements (objects with a RectTransform below it).
//
//  - Screen space (renderMode 0): drawn over every camera, before the GUI pass. The
//    canvas places itself at the screen's centre, scaled by scaleFactor(), so its
//    rectangle is the screen in canvas units and the world position of every element is
//    in screen pixels. With ScaleWithScreenSize, a tree authored for referenceResolution
//    lays out on any screen: the scale follows the screen's width (matchWidthOrHeight 0),
//    its height (1) or a blend of the two on a logarithmic scale.
//  - World space (renderMode 1): the canvas is placed by its own transform, its rectangle
//    is its RectTransform's, and it is drawn through the main camera after the world.
//
// Canvases draw in increasing sortingOrder (equal orders in creation order), so a higher
// order is on top and is hit first by the UI ray cast. A canvas below another canvas is
// part of that canvas's tree. Elements draw parent first, children in child order.

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class RectTransform;

enum class CanvasRenderMode { ScreenSpace = 0, WorldSpace = 1 };
constexpr auto enumValues(CanvasRenderMode) {
    return std::array{CanvasRenderMode::ScreenSpace, CanvasRenderMode::WorldSpace};
}
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
constexpr auto enumValues(CanvasScaleMode) {
    return std::array{CanvasScaleMode::ConstantPixelSize, CanvasScaleMode::ScaleWithScreenSize};
}

class Canvas : public Behaviour {
public:
    /// Registered as "Canvas": renderMode, scaleMode, referenceResolution,
    /// matchWidthOrHeight, scaleFactor, sortingOrder, enabled.
    static void registerType();
    ~Canvas() override;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0: follow the screen's width, 1: its height; between: a blend.
    float matchWidthOrHeight = 0.5f;
    /// The scale with ConstantPixelSize (canvas units per pixel is 1 / scaleFactor).
    float scaleFactor = 1.0f;
    int sortingOrder = 0;
    /// A screen-space canvas that is part of a turned stage's picture (set by code, not from
    /// scene files): laid out on the screen measured the other way round and drawn a quarter
    /// turn round, as a turned camera (Camera::quarterTurn) draws its view.
    bool quarterTurn = false;

    /// Screen pixels per canvas unit for a screen of w x h pixels (screen space).
    float scaleFor(int w, int h) const;
    /// The same for the current screen size.
    float currentScale() const;
    /// Screen pixels per canvas unit as drawn (world space: through the main camera).
    float pixelsPerUnit() const;
    bool isRootCanvas() const;
    RectTransform& rectTransform() const;
    /// Order of creation, for ties in sortingOrder.
    unsigned long long serial() const { return serial_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class UiSystem;
    RectTransform* rect_ = nullptr;
    unsigned long long serial_ = 0;
    // What the last layout used; a change of any of these lays the tree out again.
    struct Applied {
        std::uint64_t generation = 0;
        int width = 0, height = 0;
        float scale = 0.0f;
        CanvasRenderMode mode = CanvasRenderMode::ScreenSpace;
        bool turned = false;
    } applied_;
};

} // namespace engine
