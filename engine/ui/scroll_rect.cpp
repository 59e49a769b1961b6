/*
 * Moves a content rectangle inside a view, by drag while a pointer holds it and by glide or spring
 * afterwards. The drag handlers turn pointer travel into a content position, and lateUpdate
 * measures the resulting speed, then carries it on once the drag ends. Both paths ask offsetAt how
 * far a position is out of bounds and write through moveContent, which records where the content
 * was left. That record lets lateUpdate notice a move made by other code and give way to it. The
 * RectMask type is registered here too.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

/// How far an elastic edge lets itself be pulled: approaches viewSize as overStretch grows.
float rubber(float overStretch, float viewSize) {
    // Guards the division below; a view without extent allows no pull.
    if (viewSize <= 0) return 0;
    // The sign follows overStretch. A pull of 50 in a view of 100 gives (1 - 1 / 1.275) * 100,
    // about 21.6 units.
    return (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

/// A critically damped spring towards `target` (settles in about `smoothTime`).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the target, from either side. Snapping there leaves
    // velocity at zero, so the spring doesn't swing past the edge.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

} // namespace

RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

// Measures the content where it stands now and shifts that box, so a candidate position can be
// tested without moving the transform. The result is the correction to add; zero means in bounds,
// or that content or view is absent.
glm::vec2 ScrollRect::offsetAt(glm::vec2 position) const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return {0.0f, 0.0f};
    // The content's box in the view's units, with the content at `position` (its local
    // position, in its parent's units, which is the view when the content is its child).
    const glm::vec3 now = c->transform().localPosition();
    const glm::vec2 shift = position - glm::vec2(now);
    glm::vec3 corners[4];
    c->worldCorners(corners);
    const Transform& vt = v->transform();
    // Starts inside out so the first corner replaces both; the result is the axis-aligned box,
    // even for rotated content.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (auto& corner : corners) {
        glm::vec2 p(vt.inverseTransformPoint(corner));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The shift is in the content parent's units; convert through the parent when it is not the view.
    glm::vec2 shiftInView = shift;
    // Subtracting two converted points cancels the parent's translation and keeps its scale and
    // rotation, which is what a displacement needs.
    if (const Transform* parent = c->transform().parent(); parent && parent != &vt) {
        const glm::vec2 a(vt.inverseTransformPoint(parent->transformPoint({0, 0, 0})));
        const glm::vec2 b(vt.inverseTransformPoint(parent->transformPoint({shift, 0})));
        shiftInView = b - a;
    }
    lo += shiftInView;
    hi += shiftInView;
    const Rect vr = v->rect();
    const glm::vec2 vlo{vr.x, vr.y}, vhi{vr.xMax(), vr.yMax()};
    const glm::vec2 cpivot = c->pivot();
    glm::vec2 offset{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float csize = hi[axis] - lo[axis], vsize = vhi[axis] - vlo[axis];
        if (csize < vsize) {
            // Smaller than the view: sits where its pivot puts it inside the view.
            const float wantLo = vlo[axis] + (vsize - csize) * cpivot[axis];
            // Content 40 wide in a view from 0 to 100 with pivot 0.5 wants its low edge at 60 *
            // 0.5 = 30.
            offset[axis] = wantLo - lo[axis];
        } else if (lo[axis] > vlo[axis]) {
            // A gap at the low edge: with the view starting at 0 and the content at 20, the offset
            // is -20.
            offset[axis] = vlo[axis] - lo[axis];
        } else if (hi[axis] < vhi[axis]) {
            offset[axis] = vhi[axis] - hi[axis];
        }
    }
    // A locked axis reports no offset, so neither clamping nor the spring acts on it.
    if (!horizontal) offset.x = 0;
    if (!vertical) offset.y = 0;
    return offset;
}

glm::vec2 ScrollRect::boundsOffset() const {
    RectTransform* c = content.get();
    return c ? offsetAt(glm::vec2(c->transform().localPosition())) : glm::vec2(0.0f);
}

glm::vec2 ScrollRect::pointerInView(glm::vec2 screen) const {
    RectTransform* c = content.get();
    UiSystem* ui = gameObject().world().findService<UiSystem>();
    if (!c || !ui) return screen;
    // In the units of the content's parent, where the content's local position lives.
    const Transform* parent = c->transform().parent();
    RectTransform* prt = parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
    // Without a parent rectangle the raw screen point is used; onBeginDrag and onDrag convert
    // alike, so their difference stays consistent.
    return prt ? ui->screenToLocal(*prt, screen) : screen;
}

void ScrollRect::moveContent(glm::vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    Transform& t = c->transform();
    const glm::vec3 now = t.localPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != glm::vec2(now)) t.setLocalPosition({position, now.z});
    // Read back from the transform, because lateUpdate compares for exact equality.
    placed_ = glm::vec2(t.localPosition());
    havePlaced_ = true;
}

void ScrollRect::onDisable() {
    dragPointer_ = noPointer;
    velocity_ = {0.0f, 0.0f};
}

void ScrollRect::onPointerDown(PointerEventData&) {
    // A finger on a moving list holds it.
    if (!isDragging()) velocity_ = {0.0f, 0.0f};
}

void ScrollRect::onBeginDrag(PointerEventData& data) {
    RectTransform* c = content.get();
    // The first pointer keeps the drag; a second one is ignored until it ends.
    if (!c || isDragging()) return;
    dragPointer_ = data.pointerId;
    velocity_ = {0.0f, 0.0f};
    // From where the finger came down, so the content stays under it.
    pointerStart_ = pointerInView(data.pressPosition);
    contentStart_ = glm::vec2(c->transform().localPosition());
    havePrevious_ = false;
}

void ScrollRect::onDrag(PointerEventData& data) {
    RectTransform* c = content.get();
    if (!c || data.pointerId != dragPointer_) return;
    glm::vec2 position = contentStart_ + (pointerInView(data.position) - pointerStart_);
    const glm::vec2 offset = offsetAt(position);
    if (movementType == ScrollMovementType::Clamped) {
        position += offset;
    } else if (movementType == ScrollMovementType::Elastic) {
        const Rect vr = view() ? view()->rect() : Rect{};
        // offset points back to the edge, so this puts the content at the edge and then lets it
        // out by the softened amount. Pulled 50 too far in a view of 100, it shows about 21.6 past
        // the edge.
        if (offset.x != 0) position.x = position.x + offset.x - rubber(offset.x, vr.width);
        if (offset.y != 0) position.y = position.y + offset.y - rubber(offset.y, vr.height);
    }
    moveContent(position);
}

void ScrollRect::onEndDrag(PointerEventData& data) {
    // The velocity is kept, for lateUpdate to glide on with.
    if (data.pointerId == dragPointer_) dragPointer_ = noPointer;
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const glm::vec2 position(c->transform().localPosition());
    if (isDragging()) {
        // The drag's velocity, smoothed over a few frames.
        if (havePrevious_ && dt > 0) {
            const glm::vec2 v = (position - previous_) / dt;
            // The blend grows with frame time: 0.02 s takes a fifth of the new speed, 0.1 s or
            // more takes it whole.
            velocity_ += (v - velocity_) * std::min(1.0f, dt * 10.0f);
        }
        previous_ = position;
        havePrevious_ = true;
        return;
    }
    havePrevious_ = false;
    if (havePlaced_ && position != placed_) {
        // Moved by someone else since this view last placed it: theirs to move now.
        stopMovement();
        // Adopting the foreign position lets the next frame resume bounds handling unless the
        // content is moved again.
        placed_ = position;
        return;
    }
    placed_ = position;
    havePlaced_ = true;
    if (dt <= 0) return;
    const glm::vec2 offset = offsetAt(position);
    glm::vec2 next = position;
    for (int axis = 0; axis < 2; ++axis) {
        if (movementType == ScrollMovementType::Elastic && offset[axis] != 0) {
            float v = velocity_[axis];
            next[axis] = smoothDamp(position[axis], position[axis] + offset[axis], v, elasticity, dt);
            // Ends the spring within 0.01 units of its goal rather than creeping towards it.
            if (std::abs(next[axis] - (position[axis] + offset[axis])) < 0.01f) next[axis] = position[axis] + offset[axis], v = 0;
            velocity_[axis] = v;
        } else if (inertia) {
            // Raising to dt makes the decay independent of frame rate: at 0.135, two half-second
            // steps leave the same share as one full second.
            velocity_[axis] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt); // never speeds up
            // Exponential decay never reaches zero by itself, so glides under one unit per second
            // stop.
            if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0;
            next[axis] += velocity_[axis] * dt;
        } else {
            velocity_[axis] = 0;
        }
    }
    if (movementType == ScrollMovementType::Clamped) {
        // Tested again on the new position, since this frame's glide may have crossed an edge.
        const glm::vec2 o = offsetAt(next);
        for (int axis = 0; axis < 2; ++axis)
            if (o[axis] != 0) next[axis] += o[axis], velocity_[axis] = 0;
    }
    // Drag measurement or setVelocity can leave speed on a locked axis; it is dropped here.
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    moveContent(next);
}

void ScrollRect::registerType() {
    engine::registerType<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .property<bool>("enabled", &ScrollRect::enabled, &ScrollRect::setEnabled)
        .method("stopMovement", &ScrollRect::stopMovement);
}

void RectMask::registerType() {
    engine::registerType<RectMask>("RectMask").property<bool>("enabled", &RectMask::enabled, &RectMask::setEnabled);
}

} // namespace engine
