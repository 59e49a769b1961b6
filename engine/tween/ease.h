#pragma once
// Easing curves. Every curve is a pure function of the time into the cycle and the cycle's
// duration, so any cycle position can be evaluated on its own (looping and seeking need that).

#include "engine/tween/tween_types.h"

namespace engine {

/// Default overshoot (back) or amplitude (elastic); for the flash curves its integer part is
/// the number of flashes.
inline constexpr float kDefaultOvershoot = 1.70158f;
/// Default period: elastic's oscillation period in seconds (0 picks one from the duration),
/// the flash curves' weighting in −1..1 (0 balanced).
inline constexpr float kDefaultPeriod = 0.0f;

/// Progress of `ease` at `time` seconds into a cycle of `duration` seconds (> 0), with the
/// overshoot-or-amplitude and period parameters. 0 at time 0 and 1 at the end for every
/// curve except flashes with an even count (which end where they began). Values outside
/// 0..duration are clamped. Unknown curve values fall back to the default (out-quad).
float easeValue(Ease ease, float time, float duration, float overshoot = kDefaultOvershoot,
                float period = kDefaultPeriod);

/// The curve name as written in code ("InOutSine"), "Unknown" outside the set.
const char* easeName(Ease ease);

} // namespace engine
