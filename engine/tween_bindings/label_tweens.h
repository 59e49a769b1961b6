#pragma once
// Tweens of a text label's colour (screen-space Label and world-space WorldLabel;
// engine::tween_bindings).

#include "engine/text/label.h"
#include "engine/tween/tweens.h"

namespace engine::tween {

/// The label's text colour (outside colour tags; alpha fades the whole label) to `end`.
/// Stops when the label is destroyed.
inline TweenHandle colorTo(Label& label, const Color& end, float duration) {
    Label* l = &label;
    return valueTo<Color>([l] { return l->color(); }, [l](Color c) { l->setColor(c); }, end, duration, l, "color");
}

inline TweenHandle colorTo(WorldLabel& label, const Color& end, float duration) {
    WorldLabel* l = &label;
    return valueTo<Color>([l] { return l->color(); }, [l](Color c) { l->setColor(c); }, end, duration, l, "color");
}

} // namespace engine::tween
