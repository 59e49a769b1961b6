#include "engine/render/renderer.h"

#include "engine/core/type_registry.h"
#include "engine/render/sorting_layers.h"

namespace engine {

int Renderer::sortingLayerIndex() const {
    if (cachedGeneration_ != SortingLayers::generation() || cachedLayerName_ != sortingLayerName) {
        cachedLayerIndex_ = SortingLayers::indexOf(sortingLayerName);
        cachedLayerName_ = sortingLayerName;
        cachedGeneration_ = SortingLayers::generation();
    }
    return cachedLayerIndex_;
}

void Renderer::registerType() {
    engine::registerType<Renderer>("Renderer")
        .field("sortingLayerName", &Renderer::sortingLayerName)
        .namedFrom("sortingLayerName", "sorting layer")
        .field("sortingOrder", &Renderer::sortingOrder)
        .property<bool>("enabled", &Renderer::enabled, &Renderer::setEnabled)
        .method("setEnabled", static_cast<void (Renderer::*)(bool)>(&Renderer::setEnabled));
}

} // namespace engine
