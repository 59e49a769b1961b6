/*
 * Answers questions about sorting layers by forwarding each call to the RenderLists of the current
 * world. The lists are looked up anew on every call, so answers follow a change of world.
 */
#include "engine/render/sorting_layers.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/render/render_lists.h"

namespace engine {

namespace {
// names() returns a reference, so the fallback needs storage that outlives the call.
const std::vector<std::string> onlyDefault{"Default"};
// The static calls read the current world's lists (none without a world or its services).
RenderLists* currentLists() {
    World* w = World::currentOrNull();
    return w ? w->findService<RenderLists>() : nullptr;
}
} // namespace

void SortingLayers::set(std::vector<std::string> names) {
    RenderLists* lists = currentLists();
    TB_ASSERT(lists != nullptr, "sorting layers are set on a world assembled with addDefaultServices");
    if (lists) lists->setSortingLayers(std::move(names));
}

const std::vector<std::string>& SortingLayers::names() {
    const RenderLists* lists = currentLists();
    return lists ? lists->sortingLayers() : onlyDefault;
}

bool SortingLayers::contains(std::string_view name) {
    const RenderLists* lists = currentLists();
    return lists ? lists->hasSortingLayer(name) : name == "Default";
}

// Without lists every name gives 0, the place of "Default" in onlyDefault.
int SortingLayers::indexOf(std::string_view name) {
    RenderLists* lists = currentLists();
    return lists ? lists->sortingLayerIndex(name) : 0;
}

// A constant 0 suits the fallback list, which never changes.
std::uint64_t SortingLayers::generation() {
    const RenderLists* lists = currentLists();
    return lists ? lists->sortingLayerGeneration() : 0;
}

} // namespace engine
