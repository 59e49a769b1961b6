/*
 * Four components set the size, and in two cases the viewport, of the camera on their own object
 * from the current screen size. The first two recompute on each update, so a tweened width or
 * changed screen shows at once; the last two remember the screen size they last fitted and return
 * early while it is unchanged. awake looks the camera up before anything else uses it, and a
 * missing camera is tolerated throughout. Width changes wired in a scene pass through eventWidth
 * for checking, then tweenWidth, which writes the field that the fit reads.
 */
#include "src/camera/width_cameras.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/tween/tweens.h"

namespace camera_fit {

// std::nearbyint follows the current floating-point rounding mode, so halves go to the even
// neighbour only while that mode is the default one.
int nearest(float v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace camera_fit

namespace {

using camera_fit::nearest;

float screenW() { return static_cast<float>(engine::Screen::width()); }
float screenH() { return static_cast<float>(engine::Screen::height()); }

// height is whatever the caller fitted to: design pixels, screen pixels from PixelDensityCamera,
// or 0 from CameraResolution. height01 is the viewport's share of the screen.
void traceFit(const engine::Camera& camera, const char* component, int height) {
    if (!engine::Trace::enabled()) return;
    const engine::Rect r = camera.rect();
    const engine::TraceField object{"object", std::string_view(camera.name())}, kind{"component", component},
        size{"orthographicSize", camera.orthographicSize}, design{"height", height}, x{"x", r.x}, y{"y", r.y},
        width{"width", r.width}, height01{"height01", r.height}, screenWidth{"screenWidth", engine::Screen::width()},
        screenHeight{"screenHeight", engine::Screen::height()};
    // The turn is named only on a turned view, so a landscape trace reads as it always has.
    if (camera.quarterTurn)
        engine::Trace::emit("camera.fit", {object, kind, size, design, x, y, width, height01, screenWidth, screenHeight,
                                           {"quarterTurn", true}});
    else
        engine::Trace::emit("camera.fit", {object, kind, size, design, x, y, width, height01, screenWidth, screenHeight});
}

/// A tween of an int field through float steps, truncated at each step; stops with `owner`.
void tweenWidth(engine::Behaviour& owner, int& field, int end, float time) {
    // Both lambdas keep this address beyond the call, so field must be a member of owner, with
    // which the tween stops.
    int* target = &field;
    engine::tween::floatTo([target] { return static_cast<float>(*target); },
                           [target](float v) { *target = static_cast<int>(v); }, static_cast<float>(end), time,
                           &owner);
}

/// The width of an editor-wired setTargetWidth call ([width, seconds]); a width that is not a
/// positive number of design pixels, or a time that is not a number of seconds, is refused.
std::optional<int> eventWidth(const std::string& object, glm::vec2 widthAndTime) {
    constexpr float kMaxWidth = 1.0e6f;
    // Written as negated ranges because every comparison with NaN is false, so NaN is refused too.
    // The upper bound keeps the later cast within int.
    if (!(widthAndTime.x >= 1.0f && widthAndTime.x <= kMaxWidth) || !(widthAndTime.y >= 0.0f)) {
        engine::Log::error("{}: setTargetWidth([{}, {}]): wants a width of 1 to {} design pixels and a time of 0 s or more",
                           object, widthAndTime.x, widthAndTime.y, kMaxWidth);
        return std::nullopt;
    }
    // The fraction is dropped: 640.9 becomes 640. The lower bound of 1 ensures that this never
    // yields 0.
    return static_cast<int>(widthAndTime.x);
}

} // namespace

// ScaleWidthCamera ----------------------------------------------------------------------------

void ScaleWidthCamera::registerType() {
    engine::registerType<ScaleWidthCamera>("ScaleWidthCamera")
        .field("targetWidth", &ScaleWidthCamera::targetWidth)
        .field("pixelsToUnits", &ScaleWidthCamera::pixelsToUnits)
        .field("turnOnPortrait", &ScaleWidthCamera::turnOnPortrait)
        .method("setTargetWidth", &ScaleWidthCamera::setTargetWidthFromEvent);
}

void ScaleWidthCamera::awake() {
    camera_ = gameObject().getComponent<engine::Camera>();
    // Fitted at once too, so that what measures the view on creation (parallax rows, objects
    // kept in view) already sees the fitted one.
    update();
}

// Only the field is tweened; update reads it each time it runs, so the view follows the tween.
void ScaleWidthCamera::setTargetWidth(int newTargetWidth, float time) {
    tweenWidth(*this, targetWidth, newTargetWidth, time);
}

// A refused pair leaves targetWidth as it is and starts no tween.
void ScaleWidthCamera::setTargetWidthFromEvent(glm::vec2 widthAndTime) {
    if (auto width = eventWidth(name(), widthAndTime)) setTargetWidth(*width, widthAndTime.y);
}

void ScaleWidthCamera::update() {
    engine::Camera* camera = camera_.get();
    if (!camera) return;
    // On a portrait screen a turned view lays the design width along the screen's height.
    const bool turn = turnOnPortrait && screenH() > screenW();
    const float across = turn ? screenH() : screenW(), up = turn ? screenW() : screenH();
    // With targetWidth 640 on a 1920 x 1080 screen, 640 / 1920 * 1080 gives 360, hence an
    // orthographic size of 1.8. A turned 1080 x 1920 screen swaps across and up and gets the same
    // 360.
    height = nearest(static_cast<float>(targetWidth) / across * up);
    camera->orthographicSize = static_cast<float>(height) / pixelsToUnits * 0.5f;
    camera->quarterTurn = turn;
    // Traces only when the result changes, since update would otherwise emit on every run. traced_
    // starts at -1, which no positive size equals, so the first fit counts as a change. It is
    // stored even while tracing is off, so switching tracing on later shows nothing until the next
    // change.
    if (camera->orthographicSize != traced_ || turn != tracedTurn_) {
        traced_ = camera->orthographicSize;
        tracedTurn_ = turn;
        traceFit(*camera, "ScaleWidthCamera", height);
    }
}

// PixelDensityCamera --------------------------------------------------------------------------

void PixelDensityCamera::registerType() {
    engine::registerType<PixelDensityCamera>("PixelDensityCamera")
        .field("pixelsToUnits", &PixelDensityCamera::pixelsToUnits);
}

void PixelDensityCamera::awake() {
    camera_ = gameObject().getComponent<engine::Camera>();
    update(); // fitted at once too, as ScaleWidthCamera is
}

void PixelDensityCamera::update() {
    engine::Camera* camera = camera_.get();
    if (!camera) return;
    // The height stays unrounded here: 1080 pixels at 100 per unit give 5.4.
    camera->orthographicSize = screenH() / pixelsToUnits * 0.5f;
    if (camera->orthographicSize != traced_) {
        traced_ = camera->orthographicSize;
        traceFit(*camera, "PixelDensityCamera", engine::Screen::height());
    }
}

// FixedCameraRatio ----------------------------------------------------------------------------

void FixedCameraRatio::registerType() {
    engine::registerType<FixedCameraRatio>("FixedCameraRatio")
        .field("targetWidth", &FixedCameraRatio::targetWidth)
        .method("setTargetWidth", &FixedCameraRatio::setTargetWidthFromEvent);
}

// No fit happens here; the first update finds the stored size still 0 x 0 and does it.
void FixedCameraRatio::awake() { camera_ = gameObject().getComponent<engine::Camera>(); }

void FixedCameraRatio::setTargetWidth(int newTargetWidth, float time) {
    tweenWidth(*this, targetWidth, newTargetWidth, time);
}

void FixedCameraRatio::setTargetWidthFromEvent(glm::vec2 widthAndTime) {
    if (auto width = eventWidth(name(), widthAndTime)) setTargetWidth(*width, widthAndTime.y);
}

void FixedCameraRatio::update() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (w == ScreenSizeX && h == ScreenSizeY) return;
    fit(w, h);
}

void FixedCameraRatio::fit(int w, int h) {
    engine::Camera* camera = camera_.get();
    // The aspect ratio relative to 16:9: 1 is 16:9 itself, 0.75 is 4:3, and 1.2 is where the side
    // bars begin.
    const float a = (static_cast<float>(w) / static_cast<float>(h)) / 1.7777778f;
    engine::Log::info("{}", a);
    engine::Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};
    if (a > 1.0f) {
        // The integer division comes first, so the width is cut to a multiple of 16: 1770 / 16 is
        // 110, giving 990 rather than 995.6.
        height = nearest(static_cast<float>(9 * (targetWidth / 16)));
        engine::Log::info("Largo");
        if (a > 1.2f) {
            // Narrows the view to 1.2 times 16:9 and centres it. At 2400 x 1080, a is 1.25, so vw
            // is 0.96 with a bar of 0.02 on each side.
            const float vw = 1.2f / a;
            viewport = {(1.0f - vw) * 0.5f, 0.0f, vw, 1.0f};
        }
    } else {
        engine::Log::info("Ancho");
        if (a <= 0.75f) {
            height = nearest(static_cast<float>(targetWidth) * 0.75f);
            const float d = 0.75f - a;
            viewport = {0.0f, d * 0.5f, 1.0f, 1.0f - d};
        } else {
            // Exactly 16:9 lands here as well, because the test above is strictly greater than 1.
            // At 1600 x 1000 a width of 1770 gives 1106.25, rounded to 1106.
            height = nearest(static_cast<float>(targetWidth) / static_cast<float>(w) * static_cast<float>(h));
        }
    }
    if (camera) {
        camera->orthographicSize = static_cast<float>(height) / pixelsToUnits_ * 0.5f;
        camera->setRect(viewport);
        traceFit(*camera, "FixedCameraRatio", height);
    }
    // Stored even without a camera, so the next attempt waits for another change of screen size.
    ScreenSizeX = w;
    ScreenSizeY = h;
}

// CameraResolution ----------------------------------------------------------------------------

void CameraResolution::registerType() { engine::registerType<CameraResolution>("CameraResolution"); }

void CameraResolution::awake() { camera_ = gameObject().getComponent<engine::Camera>(); }

void CameraResolution::onEnable() {
    // Relies on awake having filled camera_; with an empty handle nothing is subscribed.
    if (camera_) camera_->beforeRender += engine::Callback<engine::Camera&>(this, &CameraResolution::paintBars);
}

void CameraResolution::onDisable() {
    // Names the same object and method as onEnable, so that the subscription made there is the one
    // removed.
    if (camera_) camera_->beforeRender -= engine::Callback<engine::Camera&>(this, &CameraResolution::paintBars);
}

void CameraResolution::fitIfResized() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (w == ScreenSizeX && h == ScreenSizeY) return;
    const float s = (static_cast<float>(w) / static_cast<float>(h)) / 1.7777778f;
    engine::Rect viewport;
    // Below 1 the screen is narrower than 16:9 and the bars go above and below: 4:3 gives s =
    // 0.75, a view 0.75 high starting at 0.125. Otherwise they go left and right: s = 1.25 gives a
    // width of 0.8 starting at 0.1.
    if (s < 1.0f) {
        viewport = {0.0f, (1.0f - s) * 0.5f, 1.0f, s};
    } else {
        const float vw = 1.0f / s;
        viewport = {(1.0f - vw) * 0.5f, 0.0f, vw, 1.0f};
    }
    if (engine::Camera* camera = camera_.get()) {
        camera->setRect(viewport);
        // The 0 stands for no design height, as this component leaves the orthographic size alone.
        traceFit(*camera, "CameraResolution", 0);
    }
    ScreenSizeX = w;
    ScreenSizeY = h;
}

void CameraResolution::paintBars(engine::Camera& camera) {
    // The bars: the whole screen black, whatever the viewport of the main camera.
    engine::Camera* main = engine::Camera::main();
    // The empty rectangle is never applied: without a main camera both setRect calls are skipped
    // and only the clear runs.
    const engine::Rect kept = main ? main->rect() : engine::Rect{};
    if (main) main->setRect({0.0f, 0.0f, 1.0f, 1.0f});
    if (auto* render = camera.gameObject().world().findService<engine::RenderSystem>())
        render->clearTarget(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    // The viewport must be put back here, because fitIfResized sets it again only after a change
    // of screen size.
    if (main) main->setRect(kept);
}
