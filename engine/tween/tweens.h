#pragma once
// Making tweens: one call per tweened property, each returning a handle to configure
// fluently, e.g.
//   engine::tween::scaleTo(transform(), 1.2f, 0.25f).setLoops(2, LoopKind::Yoyo).setEase(Ease::InOutSine);
// Every tween plays at once (pause() it to hold it) and reads its start value from its
// target at its first update after the delay, in the same frame's after-update phase when
// it was made during update or a routine (timing details in tween_system.h). Durations and
// delays are seconds of game time.
// The tweens go to the current world's TweenSystem (added on first use if missing); with
// no world at all an error is logged and an empty handle returned.
//
// Other modules' components have their bindings in engine/tween_bindings, a header-only
// module that names those modules, so that this one links none of them: audio_tweens.h
// (AudioSource pitch, volume), sprite_tweens.h (SpriteRenderer colour, alpha),
// label_tweens.h (Label and WorldLabel colour). Anything else
// (UI images, camera widths, component fields) goes through valueTo/floatTo/vec3To/colorTo.
//
// A tween stops silently when its target (the transform, component or owner object given)
// is destroyed. Getter and setter callables are stored inline when they are small and
// trivially copyable (lambdas capturing a few pointers or numbers), so making such tweens
// allocates nothing once the pool has grown.

#include <type_traits>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Transform;

namespace tween {

using engine::Ease;
using engine::LoopKind;
using engine::RotateMode;

// Transform properties (positions in world units, angles in degrees) -------------------------

/// World position to `end`. Snapping rounds every applied value to whole units.
TweenHandle moveTo(Transform& transform, const glm::vec3& end, float duration, bool snapping = false);
TweenHandle localMoveTo(Transform& transform, const glm::vec3& end, float duration, bool snapping = false);
/// One world coordinate to `end`; the other coordinates keep whatever they are each frame.
TweenHandle moveX(Transform& transform, float end, float duration, bool snapping = false);
TweenHandle moveY(Transform& transform, float end, float duration, bool snapping = false);
TweenHandle localMoveX(Transform& transform, float end, float duration, bool snapping = false);
TweenHandle localMoveY(Transform& transform, float end, float duration, bool snapping = false);
/// World rotation to Euler angles in degrees (z first, then x, then y), by `mode`.
TweenHandle rotateTo(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                     RotateMode mode = RotateMode::Shortest);
TweenHandle localRotateTo(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                          RotateMode mode = RotateMode::Shortest);
/// Local scale.
TweenHandle scaleTo(Transform& transform, const glm::vec3& end, float duration);
TweenHandle scaleTo(Transform& transform, float uniform, float duration);
/// The scale punch, the visible answer to a tap: every tween of the transform is cut (not
/// completed), the scale is put back to `rest`, then it swells to `scale` (uniform) and back,
/// `leg` seconds each way, sine in-out. Quick taps restart it; the object never grows.
TweenHandle punchScale(Transform& transform, const glm::vec3& rest, float scale, float leg = 0.25f);

// Any value through a getter and a setter ----------------------------------------------------

/// How a tweened value type is packed into the engine's four-float working value.
template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
    static glm::vec4 pack(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
    static float unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct TweenValue<glm::vec2> {
    static glm::vec4 pack(const glm::vec2& v) { return {v, 0.0f, 0.0f}; }
    static glm::vec2 unpack(const glm::vec4& v) { return {v.x, v.y}; }
};
template <>
struct TweenValue<glm::vec3> {
    static glm::vec4 pack(const glm::vec3& v) { return {v, 0.0f}; }
    static glm::vec3 unpack(const glm::vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct TweenValue<glm::vec4> {
    static glm::vec4 pack(const glm::vec4& v) { return v; }
    static glm::vec4 unpack(const glm::vec4& v) { return v; }
};
template <>
struct TweenValue<Color> {
    static glm::vec4 pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static Color unpack(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

/// A value of type T from `getter()` (called once, at the first update) to `end`, written
/// through `setter(T)` at every update. With an `owner`, the tween stops silently once the
/// owner is destroyed and killTweensOf(*owner) removes it; without one it runs to its end.
/// `kind` (a string literal) names the property in the "tween.start" trace event.
template <class T, class Getter, class Setter>
TweenHandle valueTo(Getter&& getter, Setter&& setter, const T& end, float duration, const Object* owner = nullptr,
                    const char* kind = "value") {
    static_assert(std::is_invocable_v<std::decay_t<Getter>&>, "the getter takes no arguments");
    static_assert(std::is_invocable_v<std::decay_t<Setter>&, T>, "the setter takes the tweened value");
    TweenSystem* system = detail::currentTweenSystem();
    if (!system) return {};
    using G = std::decay_t<Getter>;
    using S = std::decay_t<Setter>;
    detail::TweenSpec spec;
    spec.target = owner;
    spec.end = TweenValue<T>::pack(end);
    spec.duration = duration;
    spec.kind = kind;
    spec.getter.assign(std::forward<Getter>(getter));
    spec.get = [](const detail::ErasedFn& fn) { return TweenValue<T>::pack(static_cast<T>(fn.get<G>()())); };
    spec.setter.assign(std::forward<Setter>(setter));
    spec.set = [](const detail::ErasedFn& fn, const glm::vec4& v) { fn.get<S>()(TweenValue<T>::unpack(v)); };
    return system->create(std::move(spec));
}

template <class Getter, class Setter>
TweenHandle floatTo(Getter&& getter, Setter&& setter, float end, float duration, const Object* owner = nullptr) {
    return valueTo<float>(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration, owner, "float");
}
template <class Getter, class Setter>
TweenHandle vec2To(Getter&& getter, Setter&& setter, const glm::vec2& end, float duration,
                   const Object* owner = nullptr) {
    return valueTo<glm::vec2>(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration, owner,
                              "vector2");
}
template <class Getter, class Setter>
TweenHandle vec3To(Getter&& getter, Setter&& setter, const glm::vec3& end, float duration,
                   const Object* owner = nullptr) {
    return valueTo<glm::vec3>(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration, owner,
                              "vector3");
}
/// A colour through a getter and a setter (for components without their own binding).
template <class Getter, class Setter>
TweenHandle colorTo(Getter&& getter, Setter&& setter, const Color& end, float duration,
                    const Object* owner = nullptr) {
    return valueTo<Color>(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration, owner, "color");
}

// Removing ------------------------------------------------------------------------------------

/// Removes every tween whose target is exactly `target` (see TweenSystem::killTweensOf).
/// Returns the number removed; 0 when the world has no tween system.
int killTweensOf(const Object& target, bool complete = false);

} // namespace tween
} // namespace engine
