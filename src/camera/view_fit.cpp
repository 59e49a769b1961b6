#include "src/camera/view_fit.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"

namespace {

/// The main camera's view in world units (bottom-left and top-right corners); false without one.
bool viewOf(glm::vec2& lo, glm::vec2& hi) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    lo = glm::vec2(camera->viewportToWorldPoint({0.0f, 0.0f, 0.0f}));
    hi = glm::vec2(camera->viewportToWorldPoint({1.0f, 1.0f, 0.0f}));
    // The corners are sorted per axis because keepInside() and the size calculations rely on lo
    // being at most hi.
    if (lo.x > hi.x) std::swap(lo.x, hi.x);
    if (lo.y > hi.y) std::swap(lo.y, hi.y);
    return true;
}

/// `p` moved just enough to keep [p + min, p + max] within [lo, hi]; centred when it cannot fit.
float keepInside(float p, float min, float max, float lo, float hi) {
    // For a view from -5 to 5 and a box from -1 to 1, p = 4.5 would reach 5.5 and becomes 4. A box
    // from -2 to 10 cannot fit, so p becomes 0 - 4 = -4 and the box sticks out by 1 on both sides.
    if (hi - lo < max - min) return (lo + hi) * 0.5f - (min + max) * 0.5f;
    if (p + max > hi) p = hi - max;
    if (p + min < lo) p = lo - min;
    return p;
}

} // namespace

void KeepInView::registerType() {
    engine::registerType<KeepInView>("KeepInView")
        .field("extentMin", &KeepInView::extentMin)
        .field("extentMax", &KeepInView::extentMax)
        .field("margin", &KeepInView::margin);
}

void KeepInView::awake() {
    design_ = transform().position();
    lateUpdate(); // in place from the start, for components that take positions on creation
}

void KeepInView::lateUpdate() {
    glm::vec2 lo, hi;
    if (!viewOf(lo, hi)) return;
    // Starts from the scene's position, so the object returns there once there is room. A position
    // set by other code is overwritten while a main camera exists.
    glm::vec3 p = design_;
    p.x = keepInside(p.x, extentMin.x - margin, extentMax.x + margin, lo.x, hi.x);
    p.y = keepInside(p.y, extentMin.y - margin, extentMax.y + margin, lo.y, hi.y);
    if (p != transform().position()) transform().setPosition(p);
}

void FillView::registerType() { engine::registerType<FillView>("FillView"); }

void FillView::awake() {
    baseScale_ = transform().localScale();
    if (const auto* r = gameObject().getComponent<engine::Renderer>()) {
        // Measured before the first scaling, so the size belongs to baseScale_. Without a renderer
        // it stays 0 and lateUpdate() leaves the object alone.
        const glm::vec3 size = r->worldBounds().size();
        baseSize_ = {size.x, size.y};
    }
    lateUpdate();
}

void FillView::lateUpdate() {
    glm::vec2 lo, hi;
    if (baseSize_.x <= 0.0f || baseSize_.y <= 0.0f || !viewOf(lo, hi)) return;
    // The larger ratio wins so that both sides are covered: a 16 x 10 sprite in a 20 x 9 view gets
    // max(1, 1.25, 0.9) = 1.25 and becomes 20 x 12.5.
    const float k = std::max({1.0f, (hi.x - lo.x) / baseSize_.x, (hi.y - lo.y) / baseSize_.y});
    const glm::vec3 scale = baseScale_ * k;
    if (scale != transform().localScale()) transform().setLocalScale(scale);
}

void CanvasFitInside::registerType() { engine::registerType<CanvasFitInside>("CanvasFitInside"); }

void CanvasFitInside::fit() {
    auto* canvas = gameObject().getComponent<engine::Canvas>();
    if (!canvas || canvas->referenceResolution.x <= 0.0f || canvas->referenceResolution.y <= 0.0f) return;
    // Beside a turned view the canvas turns with it (it is part of the picture) and measures
    // the screen the other way round.
    const engine::Camera* camera = engine::Camera::main();
    const bool turned = camera && camera->quarterTurn;
    if (canvas->quarterTurn != turned) canvas->quarterTurn = turned;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    const float screen = turned ? h / w : w / h;
    const float reference = canvas->referenceResolution.x / canvas->referenceResolution.y;
    const float match = screen < reference ? 0.0f : 1.0f;
    if (canvas->matchWidthOrHeight != match) canvas->matchWidthOrHeight = match;
}
