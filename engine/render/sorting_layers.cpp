/*
 * Forwards each call to the RenderLists that is current at that moment, so answers follow the
 * current world, and falls back to a lone "Default" layer for reads when there is none.
 */
#include "engine/render/sorting_layers.h"

#include "engine/core/assert.h"
#include "engine/render/render_lists.h"

namespace engine {

namespace {
// names() returns a reference to this, so it has to outlive the call.
const std::vector<std::string> onlyDefault{"Default"};
}

void SortingLayers::set(std::vector<std::string> names) {
    RenderLists* lists = RenderLists::current();
    TB_ASSERT(lists != nullptr, "sorting layers are set on a world assembled with addDefaultServices");
    if (lists) lists->setSortingLayers(std::move(names));
}

const std::vector<std::string>& SortingLayers::names() {
    const RenderLists* lists = RenderLists::current();
    return lists ? lists->sortingLayers() : onlyDefault;
}

bool SortingLayers::contains(std::string_view name) {
    const RenderLists* lists = RenderLists::current();
    return lists ? lists->hasSortingLayer(name) : name == "Default";
}

int SortingLayers::indexOf(std::string_view name) {
    RenderLists* lists = RenderLists::current();
    // 0 is where "Default" stands in the fallback list, so this agrees with names().
    return lists ? lists->sortingLayerIndex(name) : 0;
}

std::uint64_t SortingLayers::generation() {
    const RenderLists* lists = RenderLists::current();
    return lists ? lists->sortingLayerGeneration() : 0;
}

} // namespace engine
