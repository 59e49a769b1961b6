#include "engine/text/register.h"

#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/text/label.h"

namespace engine {

void registerTextTypes() {
    if (!TypeRegistry::instance().find("Renderer")) Renderer::registerType();
    Label::registerType();
    WorldLabel::registerType();
}

} // namespace engine
