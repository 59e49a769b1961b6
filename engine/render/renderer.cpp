/*
 * Enters each renderer in its world's RenderLists on joining and takes it out on destruction, and
 * turns its sorting layer name into a position. That position is cached, and since the name is a
 * public field that changes without a call, every lookup compares it afresh.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_lists.h"
#include "engine/render/sorting_layers.h"

namespace engine {

// lists_ stays null when no lists were found on joining. The pointer is not owned, so the lists
// must outlive the renderers entered in them.
Renderer::~Renderer() {
    if (lists_) lists_->removeRenderer(*this);
}

void Renderer::joinedWorld() {
    World& world = gameObject().world();
    lists_ = world.findService<RenderLists>();
    if (lists_)
        lists_->addRenderer(*this);
    else if (world.firstTime("render: no render lists"))
        Log::error("{}: {}; its renderers are not drawn", name(), World::missingService(typeid(RenderLists)));
}

int Renderer::sortingLayerIndex() const {
    // The renderer's own lists come first, because the static calls read whichever world is
    // current.
    const std::uint64_t generation = lists_ ? lists_->sortingLayerGeneration() : SortingLayers::generation();
    if (cachedGeneration_ != generation || cachedLayerName_ != sortingLayerName) {
        cachedLayerIndex_ = lists_ ? lists_->sortingLayerIndex(sortingLayerName) : SortingLayers::indexOf(sortingLayerName);
        cachedLayerName_ = sortingLayerName;
        cachedGeneration_ = generation;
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
