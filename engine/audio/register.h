#pragma once

namespace engine {

/// Registers the audio module's component types (AudioSource) with the type registry.
void registerAudioTypes();

} // namespace engine
