#pragma once
// The value sets that scene data stores as integers: easing curves, loop kinds and
// rotation modes. The integer values are part of the scene format; never renumber them.

#include <array>

namespace engine {

/// Easing curve: maps the progress through a cycle (0..1) to the share of the change
/// applied (0 at the start, 1 at the end; some curves leave 0..1 on the way).
enum class Ease : int {
    Unset = 0, ///< The default curve, out-quad.
    Linear = 1,
    InSine = 2, OutSine = 3, InOutSine = 4,
    InQuad = 5, OutQuad = 6, InOutQuad = 7,
    InCubic = 8, OutCubic = 9, InOutCubic = 10,
    InQuart = 11, OutQuart = 12, InOutQuart = 13,
    InQuint = 14, OutQuint = 15, InOutQuint = 16,
    InExpo = 17, OutExpo = 18, InOutExpo = 19,
    InCirc = 20, OutCirc = 21, InOutCirc = 22,
    InElastic = 23, OutElastic = 24, InOutElastic = 25,
    InBack = 26, OutBack = 27, InOutBack = 28,
    InBounce = 29, OutBounce = 30, InOutBounce = 31,
    Flash = 32, InFlash = 33, OutFlash = 34, InOutFlash = 35,
};
constexpr auto enumValues(Ease) {
    return std::array{Ease::Unset, Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad,
                      Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                      Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, Ease::InQuint, Ease::OutQuint,
                      Ease::InOutQuint, Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InCirc, Ease::OutCirc,
                      Ease::InOutCirc, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBack,
                      Ease::OutBack, Ease::InOutBack, Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
                      Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash};
}

/// How the cycles of a looping tween follow each other.
enum class LoopKind : int {
    Restart = 0,     ///< Every cycle runs start → end again.
    Yoyo = 1,        ///< Odd cycles run backwards; each leg counts as one loop.
    Incremental = 2, ///< Every cycle continues from the last one's end by the same change.
};
constexpr auto enumValues(LoopKind) { return std::array{LoopKind::Restart, LoopKind::Yoyo, LoopKind::Incremental}; }

/// How a rotation tween reads its Euler-angle target.
enum class RotateMode : int {
    Shortest = 0, ///< Target angles taken within 360 degrees; each axis turns the short way.
    Full = 1,     ///< The change is end − start as given (720 is two full turns).
    AddWorld = 2, ///< The angles are a change applied about the world axes.
    AddLocal = 3, ///< The angles are a change applied about the object's own axes.
};
constexpr auto enumValues(RotateMode) {
    return std::array{RotateMode::Shortest, RotateMode::Full, RotateMode::AddWorld, RotateMode::AddLocal};
}

} // namespace engine
