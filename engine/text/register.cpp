#include "engine/text/register.h"

#include "engine/render/renderer.h"
#include "engine/text/label.h"

namespace engine {

void registerTextTypes() {
    // Its base too, so a program with only this module still sees the inherited fields.
    Renderer::registerType();
    Label::registerType();
    WorldLabel::registerType();
}

} // namespace engine
