/*
 * Holds the sorting layers as an ordered list of unique names, where a name's position is its
 * rank, next to lists of cameras and renderers that it points to but does not own.
 */
#include "engine/render/render_lists.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

void RenderLists::setSortingLayers(std::vector<std::string> names) {
    layers_.clear();
    // A repeated name keeps its first place: "A", "", "B", "A" gives A = 0, B = 1.
    for (auto& n : names)
        if (!n.empty() && std::find(layers_.begin(), layers_.end(), n) == layers_.end()) layers_.push_back(std::move(n));
    // Keeps index 0 valid for the last fallback in sortingLayerIndex.
    if (layers_.empty()) layers_.push_back("Default");
    reported_.clear();
    ++generation_;
}

bool RenderLists::hasSortingLayer(std::string_view name) const {
    return std::find(layers_.begin(), layers_.end(), name) != layers_.end();
}

int RenderLists::sortingLayerIndex(std::string_view name) {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    // The insert succeeds once per name, so a missing layer is logged once until the layers are
    // set again.
    if (reported_.insert(std::string(name)).second)
        Log::error("render: no sorting layer \"{}\"; drawing it in \"Default\"", name);
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == "Default") return static_cast<int>(i);
    return 0;
}

void RenderLists::addCamera(Camera& c) {
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}

void RenderLists::removeCamera(Camera& c) { std::erase(cameras_, &c); }

void RenderLists::addRenderer(Renderer& r) {
    // Kept in creation order: the draw order's last tie-break.
    auto at = std::upper_bound(renderers_.begin(), renderers_.end(), &r,
                               [](const Renderer* a, const Renderer* b) { return a->worldOrder() < b->worldOrder(); });
    // Orders 1 and 3 with a new 2 become 1, 2, 3; the binary search needs the list already sorted.
    renderers_.insert(at, &r);
}

void RenderLists::removeRenderer(Renderer& r) { std::erase(renderers_, &r); }

} // namespace engine
