#pragma once

namespace engine {

/// Registers the render module's component types: "Renderer" (abstract), "SpriteRenderer"
/// and "Camera". Safe to call more than once.
void registerRenderTypes();

} // namespace engine
