/*
 * Fits one camera's viewport to a wanted aspect ratio and translates pointer positions into that
 * view. awake() and RefitOnScreenChange copy a component's settings into the static fields and
 * then call SetCamera(), which reads nothing but those statics and the screen size. The resulting
 * viewport lives on the camera itself, and the pixel and pointer functions read it from there at
 * each call. Since the statics are shared, fitting another camera also changes what these
 * functions report.
 */
#include "src/camera/camera_ratio.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

float CameraRatio::wantedAspectRatio = 1.7777778f;
bool CameraRatio::turnOnPortrait = false;
engine::Handle<engine::Camera> CameraRatio::cam;
engine::Handle<engine::Camera> CameraRatio::backgroundCam;

namespace {

/// A ratio cut to two decimals: multiplied by 100, truncated toward zero, divided by 100
/// (in floats: a ratio set in code beyond an int's range must not reach an int).
float cutTo2(float ratio) { return std::trunc(ratio * 100.0f) / 100.0f; }

engine::Rect viewport() {
    engine::Camera* c = CameraRatio::cam.get();
    return c ? c->rect() : engine::Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

float screenW() { return static_cast<float>(engine::Screen::width()); }
float screenH() { return static_cast<float>(engine::Screen::height()); }

} // namespace

void CameraRatio::registerType() {
    engine::registerType<CameraRatio>("CameraRatio")
        .field("_wantedAspectRatio", &CameraRatio::_wantedAspectRatio)
        .range("_wantedAspectRatio", minAspectRatio, maxAspectRatio)
        .field("_turnOnPortrait", &CameraRatio::_turnOnPortrait)
        .method("SetCamera", &CameraRatio::refit);
}

void CameraRatio::awake() {
    // The camera on the same object comes first; the main camera is only the fallback.
    engine::Camera* own = gameObject().getComponent<engine::Camera>();
    engine::Camera* found = own ? own : engine::Camera::main();
    if (!found) {
        // The earlier fit (if any) stays as it was.
        engine::Log::error("No camera available");
        return;
    }
    cam = found;
    // Both settings must be copied before SetCamera(), which does not look at the component.
    wantedAspectRatio = _wantedAspectRatio;
    turnOnPortrait = _turnOnPortrait;
    SetCamera();
}

void CameraRatio::SetCamera() {
    engine::Camera* camera = cam.get();
    if (!camera) return;
    // A turned view measures the screen the other way round (its width along the height).
    const bool turn = turnOnPortrait && screenH() > screenW();
    // With the turn, a 1000 by 2000 screen measures 2.0. For a wanted 1.6 the unturned rectangle
    // is {0.1, 0, 0.8, 1}, which the swap below makes {0, 0.1, 1, 0.8}: 1000 by 1600 pixels, with
    // the long side upright.
    const float current = turn ? screenH() / screenW() : screenW() / screenH();
    const float wanted = wantedAspectRatio;
    engine::Rect r{0.0f, 0.0f, 1.0f, 1.0f};
    // A 1366 by 768 screen (1.7786) and a wanted 1.7777 both cut to 1.77, so the view fills the
    // screen and no hairline bars appear.
    const bool whole = cutTo2(current) == cutTo2(wanted);
    if (!whole) {
        if (current > wanted) {
            // The inset is the share of the width given to bars, half on each side. A 2000 by 1000
            // screen with 1.6 wanted gives 1 - 1.6 / 2 = 0.2, so x is 0.1 and the width 0.8, or
            // 1600 pixels.
            const float inset = 1.0f - wanted / current;
            r = {inset * 0.5f, 0.0f, 1.0f - inset, 1.0f};
        } else {
            // The same along the height: a 1000 by 1000 screen with 1.6 wanted gives 0.375, so y
            // is 0.1875 and the height 0.625, or 625 pixels.
            const float inset = 1.0f - current / wanted;
            r = {0.0f, inset * 0.5f, 1.0f, 1.0f - inset};
        }
    }
    // The view's left..right runs down the screen and its bottom..top across it.
    if (turn) r = {r.y, 1.0f - r.x - r.width, r.height, r.width};
    camera->setRect(r);
    camera->quarterTurn = turn;
    if (engine::Trace::enabled()) {
        const engine::TraceField object{"object", std::string_view(camera->name())}, kind{"component", "CameraRatio"},
            x{"x", r.x}, y{"y", r.y}, width{"width", r.width}, height{"height", r.height};
        if (turn)
            engine::Trace::emit("camera.fit", {object, kind, x, y, width, height, {"quarterTurn", true}});
        else
            engine::Trace::emit("camera.fit", {object, kind, x, y, width, height});
    }
    if (whole) {
        if (backgroundCam) engine::destroy(&backgroundCam->gameObject());
        // Emptied here, so the next fit that needs bars makes a new camera instead of relying on
        // the one being destroyed.
        backgroundCam.reset();
        return;
    }
    // One bar camera serves every fit that needs bars; only the fitted camera's rectangle changes.
    if (backgroundCam) return;
    engine::GameObject* object = camera->gameObject().world().createObject("BackgroundCam");
    auto* bars = object->addComponent<engine::Camera>();
    // The lowest depth puts it beneath the fitted camera, which then paints over the black
    // everywhere but in the bars.
    bars->depth = static_cast<float>(std::numeric_limits<int>::min());
    bars->clearFlags = engine::CameraClearFlags::SolidColor;
    bars->backgroundColor = engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    bars->cullingMask = 0;
    backgroundCam = bars;
}

int CameraRatio::screenWidth() { return static_cast<int>(viewport().width * screenW()); }
int CameraRatio::screenHeight() { return static_cast<int>(viewport().height * screenH()); }
int CameraRatio::xOffset() { return static_cast<int>(viewport().x * screenW()); }
int CameraRatio::yOffset() { return static_cast<int>(viewport().y * screenH()); }

engine::Rect CameraRatio::screenRect() {
    const engine::Rect r = viewport();
    const float w = screenW(), h = screenH();
    return {r.x * w, r.y * h, r.width * w, r.height * h};
}

glm::vec3 CameraRatio::mousePositionOf(const glm::vec3& pointer) {
    // Subtracts the truncated offsets: with an xOffset() of 170, a pointer at x 300 becomes 130,
    // and one at 100 becomes -70.
    return {pointer.x - static_cast<float>(xOffset()), pointer.y - static_cast<float>(yOffset()), pointer.z};
}

glm::vec2 CameraRatio::guiMousePositionOf(const glm::vec2& pointer) {
    const engine::Rect r = viewport();
    const float w = screenW(), h = screenH();
    const float x0 = r.x * w, y0 = r.y * h;
    // Clamps to the untruncated edges, both included, so with a left edge at 170.75 a pointer at
    // 100 becomes 170.75. std::clamp needs its lower bound no higher than its upper, so the
    // viewport's width and height must not be negative.
    return {std::clamp(pointer.x, x0, x0 + r.width * w), std::clamp(pointer.y, y0, y0 + r.height * h)};
}

glm::vec3 CameraRatio::mousePosition() { return mousePositionOf(engine::Input::mousePosition()); }

glm::vec2 CameraRatio::guiMousePosition() { return guiMousePositionOf(glm::vec2(engine::Input::mousePosition())); }

void RefitOnScreenChange::registerType() { engine::registerType<RefitOnScreenChange>("RefitOnScreenChange"); }

void RefitOnScreenChange::awake() {
    // Remembering the starting size keeps the first lateUpdate() from refitting; the fit on
    // creation belongs to CameraRatio.
    width_ = engine::Screen::width();
    height_ = engine::Screen::height();
}

void RefitOnScreenChange::lateUpdate() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (w == width_ && h == height_) return;
    // Stored before the components are checked, so an object lacking one is not tried again until
    // the next size change.
    width_ = w;
    height_ = h;
    auto* camera = gameObject().getComponent<engine::Camera>();
    auto* ratio = gameObject().getComponent<CameraRatio>();
    // Both must sit on this object; unlike CameraRatio::awake(), there is no fallback to the main
    // camera.
    if (!camera || !ratio) return;
    // All three statics are set again, because another CameraRatio may have replaced them since
    // this one's creation.
    CameraRatio::cam = camera;
    CameraRatio::wantedAspectRatio = ratio->_wantedAspectRatio;
    CameraRatio::turnOnPortrait = ratio->_turnOnPortrait;
    CameraRatio::SetCamera();
}
