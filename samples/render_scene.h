#pragma once
// A small scene built in code to look at the renderer: sprites in two sorting layers, a
// main camera and a second camera in a corner viewport, a world-space and a screen-space
// label, and a GUI-pass bar. Other modules add their pieces to it (a collider, a sound,
// particles) in their own build functions that take the same world.

namespace engine {
class World;
}

namespace demo {

/// Sorting layers used by the demo (call before building; the app sets them from its
/// project settings instead).
void useRenderDemoLayers();
/// Builds the scene into the world (which should have a RenderSystem to be seen).
void buildRenderDemo(engine::World& world);

} // namespace demo
