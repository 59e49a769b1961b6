#pragma once
// Clips the drawing and the ray casts of everything below its object to its
// RectTransform's rectangle (the screen box around it), such as the visible area of a
// scroll list. Masks inside masks clip to both. The object's own graphic is not clipped.

#include "engine/core/component.h"

namespace engine {

class RectMask : public Behaviour {
public:
    /// Registered as "RectMask" (enabled).
    static void registerType();
};

} // namespace engine
