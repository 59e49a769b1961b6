#pragma once
// Tweens of a sprite renderer's tint (engine::tween_bindings).

#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"

namespace engine::tween {

/// The renderer's colour (all four channels) to `end`. Stops when the renderer is destroyed.
inline TweenHandle colorTo(SpriteRenderer& renderer, const Color& end, float duration) {
    SpriteRenderer* r = &renderer;
    return valueTo<Color>([r] { return r->color(); }, [r](Color c) { r->setColor(c); }, end, duration, r, "color");
}

/// Only the renderer's alpha (opacity) to `end`; the other channels stay live.
inline TweenHandle fadeTo(SpriteRenderer& renderer, float end, float duration) {
    SpriteRenderer* r = &renderer;
    return valueTo<float>([r] { return r->color().a; },
                          [r](float a) {
                              Color c = r->color();
                              c.a = a;
                              r->setColor(c);
                          },
                          end, duration, r, "alpha");
}

} // namespace engine::tween
