#pragma once

namespace engine {

/// Registers the text module's component types: "Label" and "WorldLabel" (which inherits
/// the fields of the render module's "Renderer", registered here too if it is not yet).
void registerTextTypes();

} // namespace engine
