/*
 * Turns calls such as moveTo or rotateTo into tween specs for a Transform and hands them to the
 * current world's TweenSystem. A spec holds the binding, the end value and the duration, but no
 * start value: the system reads that when the tween first starts. The returned handle then takes
 * the options, such as snapping or loops.
 */
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

namespace engine::tween {
namespace {

using detail::TweenBinding;

// Without a system the result is an empty handle. Setters chained on it return without effect, so
// the functions below need no check of their own.
TweenHandle make(Transform& transform, TweenBinding binding, const glm::vec4& end, float duration,
                 const char* kind, RotateMode mode = RotateMode::Shortest) {
    TweenSystem* system = detail::currentTweenSystem();
    if (!system) return {};
    detail::TweenSpec spec;
    spec.binding = binding;
    spec.target = &transform;
    spec.transform = &transform;
    spec.end = end;
    spec.duration = duration;
    spec.rotateMode = mode;
    spec.kind = kind;
    return system->create(std::move(spec));
}

// Single-axis bindings keep their value in x, whichever axis they drive; applying the tween writes
// it to the right component.
glm::vec4 one(float v) { return {v, 0.0f, 0.0f, 0.0f}; }

} // namespace

TweenHandle moveTo(Transform& t, const glm::vec3& end, float duration, bool snapping) {
    return make(t, TweenBinding::Position, glm::vec4(end, 0.0f), duration, "position").setSnapping(snapping);
}
TweenHandle localMoveTo(Transform& t, const glm::vec3& end, float duration, bool snapping) {
    return make(t, TweenBinding::LocalPosition, glm::vec4(end, 0.0f), duration, "localPosition").setSnapping(snapping);
}
TweenHandle moveX(Transform& t, float end, float duration, bool snapping) {
    return make(t, TweenBinding::PositionX, one(end), duration, "positionX").setSnapping(snapping);
}
TweenHandle moveY(Transform& t, float end, float duration, bool snapping) {
    return make(t, TweenBinding::PositionY, one(end), duration, "positionY").setSnapping(snapping);
}
TweenHandle localMoveX(Transform& t, float end, float duration, bool snapping) {
    return make(t, TweenBinding::LocalPositionX, one(end), duration, "localPositionX").setSnapping(snapping);
}
TweenHandle localMoveY(Transform& t, float end, float duration, bool snapping) {
    return make(t, TweenBinding::LocalPositionY, one(end), duration, "localPositionY").setSnapping(snapping);
}
TweenHandle rotateTo(Transform& t, const glm::vec3& euler, float duration, RotateMode mode) {
    return make(t, TweenBinding::Rotation, glm::vec4(euler, 0.0f), duration, "rotation", mode);
}
TweenHandle localRotateTo(Transform& t, const glm::vec3& euler, float duration, RotateMode mode) {
    return make(t, TweenBinding::LocalRotation, glm::vec4(euler, 0.0f), duration, "localRotation", mode);
}
TweenHandle scaleTo(Transform& t, const glm::vec3& end, float duration) {
    return make(t, TweenBinding::LocalScale, glm::vec4(end, 0.0f), duration, "scale");
}
TweenHandle scaleTo(Transform& t, float uniform, float duration) {
    return scaleTo(t, glm::vec3(uniform), duration);
}
// Kills every tween of the transform, moves and rotations included, without completing them. The
// rest scale must be set before the new tween starts, because that is the value it reads as its
// start. With rest 1, scale 1.2 and leg 0.1 it grows for 0.1 s and shrinks back for 0.1 s.
TweenHandle punchScale(Transform& t, const glm::vec3& rest, float scale, float leg) {
    killTweensOf(t);
    t.setLocalScale(rest);
    return scaleTo(t, glm::vec3(scale), leg).setLoops(2, LoopKind::Yoyo).setEase(Ease::InOutSine);
}

// Looks the service up directly, so that a missing world or system means 0 kills and no logged
// error.
int killTweensOf(const Object& target, bool complete) {
    World* world = World::currentOrNull();
    TweenSystem* system = world ? world->findService<TweenSystem>() : nullptr;
    return system ? system->killTweensOf(target, complete) : 0;
}

} // namespace engine::tween
