/*
 * Works out how many screen pixels a canvas unit covers and keeps the canvas listed with the UI
 * system while it is enabled. Screen-space scale follows the screen size, world-space scale the
 * main camera and the transform. awake() must run before rectTransform(), which dereferences the
 * pointer set there.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {
unsigned long long nextSerial = 1;
}

Canvas::~Canvas() = default;

float Canvas::scaleFor(int w, int h) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    // Beside a stage turned onto a portrait screen the canvas keeps the scale it has on the
    // same screen held landscape: every element as large as there, laid out upright.
    if (h > w) {
        // With a 1920 x 1080 reference, a 1080 x 1920 screen is measured as 1920 x 1080 and gives
        // scale 1.
        const Camera* cam = Camera::main();
        if (cam && cam->quarterTurn) std::swap(w, h);
    }
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
    const float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
    // Blending logarithms lets doubling and halving cancel out: 3840 x 540 against 1920 x 1080
    // gives lw 1 and lh -1, so a match of 0.5 yields 2^0 = 1.
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::currentScale() const { return scaleFor(Screen::width(), Screen::height()); }

float Canvas::pixelsPerUnit() const {
    if (renderMode == CanvasRenderMode::ScreenSpace) return currentScale();
    const Camera* cam = Camera::main();
    if (!cam || cam->orthographicSize <= 0) return 1.0f;
    const Rect r = cam->pixelRect();
    // The view's height spans 2 x orthographicSize world units and lies along the pixel width on a
    // quarter turn. 1080 pixels at size 5 make 108 per world unit; a lossy scale of 0.01 makes
    // that 1.08.
    return (cam->quarterTurn ? r.width : r.height) / (2.0f * cam->orthographicSize) * transform().lossyScale().y;
}

bool Canvas::isRootCanvas() const {
    const Transform* p = transform().parent();
    return !p || !p->gameObject().getComponentInParent<Canvas>();
}

RectTransform& Canvas::rectTransform() const { return *rect_; }

void Canvas::awake() {
    serial_ = nextSerial++;
    rect_ = gameObject().getComponent<RectTransform>();
    if (!rect_) rect_ = gameObject().addComponent<RectTransform>();
    RectTransform::markChanged();
}

void Canvas::onEnable() {
    if (UiSystem* ui = gameObject().world().findService<UiSystem>()) ui->addCanvas(*this);
    RectTransform::markChanged();
}

void Canvas::onDisable() {
    if (UiSystem* ui = gameObject().world().findService<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::registerType() {
    engine::registerType<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder)
        .property<bool>("enabled", &Canvas::enabled, &Canvas::setEnabled);
}

} // namespace engine
