#pragma once

namespace engine {

/// Registers the particle module's component types ("ParticleSystem", which inherits the
/// fields of "Renderer"). Safe to call more than once, before or after registerRenderTypes.
void registerParticleTypes();

} // namespace engine
