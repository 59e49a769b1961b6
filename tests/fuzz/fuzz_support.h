#pragma once
// Shared set-up of the fuzz programs: quiet logs, the engine's and the toy's component
// types registered, the built and source assets as resource roots (so that documents
// naming real sprites and sounds get past those checks), and the project's rules.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scenefile/scene_document.h"

namespace fuzz {

/// Once per process; cheap afterwards.
void setUp();
/// The project's scene rules (read by setUp).
const engine::SceneRules& rules();

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
