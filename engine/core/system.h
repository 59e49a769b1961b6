#pragma once
// An engine service that takes part in the frame (input, physics, tweens, rendering,
// audio). Services are owned by the world and called in the order they were added, at
// the phases of the frame documented in world.h.

namespace engine {

class World;

class System {
public:
    virtual ~System() = default;
    /// Phase 3: read platform input for this frame.
    virtual void beginFrame() {}
    /// Between input and the components' first-frame step: fixed-step physics.
    virtual void fixedUpdate() {}
    /// Phase 6, after routines: tweens and other time-driven values.
    virtual void afterUpdate() {}
    /// Phase 8: draw the scene (cameras, sprites, canvases).
    virtual void render() {}
    /// Phase 8, after every component's GUI step: draw the GUI pass on top.
    virtual void renderOverlay() {}
    /// Phase 9, before deferred destruction: present the frame, advance audio, captures.
    virtual void endFrame() {}
};

} // namespace engine
