#pragma once
// Tweens of an audio source's pitch and volume (engine::tween_bindings). The fields are
// written each update; the audio system applies them to a sounding voice at the end of the
// frame, so a note that is playing bends.

#include "engine/audio/audio_source.h"
#include "engine/tween/tweens.h"

namespace engine::tween {

/// The source's pitch factor to `end` (1 = as recorded). Stops when the source is destroyed.
inline TweenHandle pitchTo(AudioSource& source, float end, float duration) {
    AudioSource* s = &source;
    return valueTo<float>([s] { return s->pitch; }, [s](float v) { s->pitch = v; }, end, duration, s, "pitch");
}

/// The source's linear gain to `end` (0..1). Stops when the source is destroyed.
inline TweenHandle volumeTo(AudioSource& source, float end, float duration) {
    AudioSource* s = &source;
    return valueTo<float>([s] { return s->volume; }, [s](float v) { s->volume = v; }, end, duration, s, "volume");
}

} // namespace engine::tween
