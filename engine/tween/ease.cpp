/*
 * Gives the inline curve formulas a normal callable entry point, so that callers outside the tween
 * engine need not include them, and turns a curve value into a printable name.
 */
#include "engine/tween/ease.h"

#include <iterator>

#include "engine/tween/ease_curves.h"

namespace engine {

float easeValue(Ease ease, float time, float duration, float overshoot, float period) {
    return ease_detail::evaluate(ease, time, duration, overshoot, period);
}

const char* easeName(Ease ease) {
    // Indexed by the enum's numeric value, so the order must match Ease: a curve inserted in the
    // enum alone would shift the names after it.
    static constexpr const char* names[] = {
        "Unset",     "Linear",     "InSine",       "OutSine",   "InOutSine",  "InQuad",       "OutQuad",
        "InOutQuad", "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",     "InOutQuart",
        "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",    "OutExpo",    "InOutExpo",    "InCirc",
        "OutCirc",   "InOutCirc",  "InElastic",    "OutElastic", "InOutElastic", "InBack",    "OutBack",
        "InOutBack", "InBounce",   "OutBounce",    "InOutBounce", "Flash",    "InFlash",      "OutFlash",
        "InOutFlash"};
    const int i = static_cast<int>(ease);
    return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "Unknown";
}

} // namespace engine
