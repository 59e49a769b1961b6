#pragma once

namespace engine {

/// Registers the UI's component types: RectTransform, Canvas, Graphic, Image, Button,
/// ScrollRect, RectMask.
void registerUiTypes();

} // namespace engine
