/*
 * Registers the UI component types with the type registry in one call, with Graphic ahead of
 * Image, whose own registration inherits from it.
 */
#include "engine/ui/register.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

void registerUiTypes() {
    RectTransform::registerType();
    Canvas::registerType();
    Graphic::registerType();
    Image::registerType();
    Button::registerType();
    ScrollRect::registerType();
    RectMask::registerType();
}

} // namespace engine
