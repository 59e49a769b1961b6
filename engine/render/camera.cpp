/*
 * Converts points between world, viewport and screen pixels for an orthographic view, and finds a
 * world's cameras. Screen conversions are built on the viewport ones, so a quarter turn is undone
 * or applied only at the pixel end, while aspect() supplies the matching proportions. The view's
 * size is read through viewSize(), which keeps bad values out of the divisions. Cameras join
 * RenderLists in awake() and leave it in the destructor; main() and camerasByDepth() filter that
 * list.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_lists.h"

namespace engine {
namespace {
// Null both when there is no current world and when that world has no RenderLists.
RenderLists* currentLists() {
    World* w = World::currentOrNull();
    return w ? w->findService<RenderLists>() : nullptr;
}
} // namespace

// The world's RenderLists holds its cameras in the order they ran their creation step. A
// camera is only looked up once it is active, and by then it has woken, so that list is
// all that main() needs.

Camera::~Camera() {
    // lists_ is null for a camera that never ran awake(), which was never listed.
    if (lists_) lists_->removeCamera(*this);
}

void Camera::awake() {
    // A repeated call must not list the camera twice.
    if (lists_) return;
    lists_ = &gameObject().world().service<RenderLists>(); // no lists: a clear error, logged with the camera
    lists_->addCamera(*this);
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {viewportPosition.x * w, viewportPosition.y * h, viewportSize.x * w, viewportSize.y * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // Written as a negated test so that a NaN size also gives 1 instead of spreading into the
    // conversions.
    if (!(r.height > 0 && r.width > 0)) return 1.0f;
    return quarterTurn ? r.height / r.width : r.width / r.height;
}

float Camera::pixelsPerUnit() const {
    const Rect r = pixelRect();
    // The side that shows the view's height is divided by the units it shows: 1080 pixels at size
    // 5 give 1080 / 10 = 108. In a turned view that side is the viewport's width.
    return (quarterTurn ? r.width : r.height) / (2.0f * viewSize());
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so the object's scale cannot stretch the view and
    // the matrix can always be inverted.
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

glm::mat4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

float Camera::viewSize() const {
    const float size = orthographicSize;
    if (size >= minOrthographicSize && size <= maxOrthographicSize) return size; // false for NaN
    // NaN fails this comparison too and ends at the minimum.
    const float used = size > maxOrthographicSize ? maxOrthographicSize : minOrthographicSize;
    if (!sizeReported_)
        Log::error("render: camera \"{}\": orthographicSize {} is not in {}..{}; using {}", name(), size,
                   minOrthographicSize, maxOrthographicSize, used);
    sizeReported_ = true;
    return used;
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 local = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.0f));
    const float halfH = viewSize(), halfW = halfH * aspect();
    // Maps -half..half to 0..1: with size 5 and aspect 2, a local x of 5 gives 5 / 10 * 0.5 + 0.5
    // = 0.75. A zero extent answers with the middle instead of dividing by zero.
    return {halfW != 0 ? local.x / halfW * 0.5f + 0.5f : 0.5f, halfH != 0 ? local.y / halfH * 0.5f + 0.5f : 0.5f,
            local.z};
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& v) const {
    const float halfH = viewSize(), halfW = halfH * aspect();
    // The exact reverse of worldToViewportPoint: 0.75 becomes 0.5 * halfW. z is already a distance
    // along the view and passes unscaled.
    glm::vec4 local((v.x - 0.5f) * 2.0f * halfW, (v.y - 0.5f) * 2.0f * halfH, v.z, 1.0f);
    return glm::vec3(cameraToWorldMatrix() * local);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = worldToViewportPoint(world);
    Rect r = pixelRect();
    // The view's top right, (1, 1), lands at the viewport's bottom right.
    if (quarterTurn) return {r.x + v.y * r.width, r.y + (1.0f - v.x) * r.height, v.z};
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    Rect r = pixelRect();
    glm::vec3 v{r.width != 0 ? (screen.x - r.x) / r.width : 0.5f, r.height != 0 ? (screen.y - r.y) / r.height : 0.5f,
                screen.z};
    // Undoes the turn: the bottom right fraction (1, 0) becomes (1, 1), the view's top right.
    if (quarterTurn) v = {1.0f - v.y, v.x, v.z};
    return viewportToWorldPoint(v);
}

Camera* Camera::main() {
    const RenderLists* lists = currentLists();
    if (!lists) return nullptr;
    // Disabled cameras stay in the list, so each one is checked here; the first match wins.
    for (Camera* c : lists->cameras())
        if (c->alive() && c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::camerasByDepth(const World& world, std::vector<Camera*>& out) {
    out.clear();
    const RenderLists* lists = world.findService<RenderLists>();
    if (!lists) return;
    for (Camera* c : lists->cameras())
        if (c->alive() && c->isActiveAndEnabled()) out.push_back(c);
    // By depth, ties in their order; an insertion sort, in place (a scene has a few cameras).
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

void Camera::registerType() {
    engine::registerType<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .range("orthographicSize", minOrthographicSize, maxOrthographicSize)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("viewportPosition", &Camera::viewportPosition)
        .field("viewportSize", &Camera::viewportSize)
        .field("quarterTurn", &Camera::quarterTurn)
        .property<bool>("enabled", &Camera::enabled, &Camera::setEnabled);
}

} // namespace engine
