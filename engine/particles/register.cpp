#include "engine/particles/register.h"

#include "engine/particles/particle_system.h"

namespace engine {

void registerParticleTypes() {
    // Its base too, so a program with only this module still sees the inherited fields.
    Renderer::registerType();
    ParticleSystem::registerType();
}

} // namespace engine
