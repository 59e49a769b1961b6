#pragma once
// Renderers: components that draw in world space through the cameras. Each frame the
// render system draws every enabled renderer on an active scene object, per camera whose
// culling mask takes the object's layer, ordered by sorting layer (SortingLayers), then
// sortingOrder, then distance from the camera (further first), then creation order.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/component.h"

namespace engine {

class RenderContext;
class Texture;
class RenderLists;

class Renderer : public Behaviour {
public:
    /// Registers the abstract "Renderer" with its fields (sortingLayerName, sortingOrder,
    /// enabled); renderer types inherit them with .inherit<Renderer>().
    static void registerType();

    /// Name of a layer of SortingLayers; an unknown name draws in "Default".
    std::string sortingLayerName = "Default";
    /// Order within the layer; higher draws on top.
    int sortingOrder = 0;

    /// Draws through the context's current camera. Called only while the renderer is
    /// enabled and its object active; never store the context.
    virtual void draw(RenderContext& context) = 0;
    /// Adds the textures that the next draw may use, so that the render system can decode
    /// the pictures of a frame together (on several threads) before drawing it. A texture
    /// left out is decoded when it is drawn.
    virtual void listTextures(std::vector<Texture*>& out) const { (void)out; }
    /// The box the renderer covers in world units (a zero-size box at the object's
    /// position when it has nothing to draw).
    virtual Bounds worldBounds() const = 0;

    /// Position of sortingLayerName in SortingLayers (cached until the name or the list
    /// changes).
    int sortingLayerIndex() const;

    ~Renderer() override;

protected:
    /// Enters the world's RenderLists, which the render system draws from.
    void joinedWorld() final;

private:
    RenderLists* lists_ = nullptr;
    mutable std::string cachedLayerName_;
    mutable int cachedLayerIndex_ = 0;
    mutable std::uint64_t cachedGeneration_ = ~std::uint64_t(0);
};

} // namespace engine
