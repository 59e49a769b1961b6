#include "engine/particles/register.h"

#include "engine/particles/particle_system.h"

namespace engine {

void registerParticleTypes() {
    // The base first, so the particle type can inherit its fields whatever the call order.
    Renderer::registerType();
    ParticleSystem::registerType();
}

} // namespace engine
