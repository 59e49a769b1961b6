#pragma once

namespace engine {

/// Registers the text module's component types: "Label" and "WorldLabel" (which inherits
/// the fields of the render module's "Renderer", registered here too). Safe to call more
/// than once, in any order with the other modules.
void registerTextTypes();

} // namespace engine
