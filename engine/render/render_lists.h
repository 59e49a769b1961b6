#pragma once
// The render module's state in one world, a world service: the project's sorting layers,
// the cameras (in the order they ran their creation step), the renderers (in creation
// order) and the GUI pass's current colour and depth. Cameras and renderers enter the lists themselves, so nothing scans the world's
// components to find them. engine::addDefaultServices adds it to every world it assembles;
// a camera woken in a world without it fails its creation step with a message saying so.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace engine {

class Camera;
class Renderer;
class World;

class RenderLists {
public:
    // Sorting layers (see SortingLayers) ------------------------------------------------
    void setSortingLayers(std::vector<std::string> names);
    const std::vector<std::string>& sortingLayers() const { return layers_; }
    int sortingLayerIndex(std::string_view name);
    bool hasSortingLayer(std::string_view name) const;
    std::uint64_t sortingLayerGeneration() const { return generation_; }

    // Cameras and renderers ---------------------------------------------------------------
    const std::vector<Camera*>& cameras() const { return cameras_; }
    /// Renderers in creation order (destroyed ones leave at the end of their frame).
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    /// The GUI pass's current colour and depth (see Gui): white and 0 at start.
    Color guiColor = Color::white();
    int guiDepth = 0;

private:
    friend class Camera;
    friend class Renderer;
    void addCamera(Camera& c);
    void removeCamera(Camera& c);
    void addRenderer(Renderer& r);
    void removeRenderer(Renderer& r);

    std::vector<std::string> layers_{"Default"};
    std::set<std::string, std::less<>> reported_;
    std::uint64_t generation_ = 1;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
};

} // namespace engine
