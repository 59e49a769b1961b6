#pragma once
// --dump-scene: every live scene object of a frame as JSON, with the screen-space bounds
// of each enabled renderer and collider (pixels, origin bottom-left), for tests that check
// what is where without reading pixels:
//
//   {"frame": N, "screen": [W, H], "objects": [{"name", "path", "active", "activeSelf", "tag",
//    "layer", "components": [type names], "position": [x, y, z],
//    "renderers": [[x, y, w, h], ...], "colliders": [[x, y, w, h], ...]}]}
//
// "path" is the names from the root down, joined by '/'; "active" is active in the
// hierarchy. Rectangles go through the main camera; without one they are left empty.

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class World;

/// The dump of the world as it is now.
nlohmann::ordered_json dumpScene(const World& world, std::uint64_t frame);
/// Writes the dump to a file; false with a message when it cannot be written.
bool writeSceneDump(const World& world, std::uint64_t frame, const std::filesystem::path& file, std::string& error);

} // namespace engine
