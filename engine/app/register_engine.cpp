#include "engine/app/register_engine.h"

#include "engine/app/tap_trigger.h"
#include "engine/audio/register.h"
#include "engine/particles/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/skeleton/register.h"
#include "engine/text/register.h"
#include "engine/ui/register.h"

namespace engine {

void registerEngineTypes() {
    // Any order: bases are resolved by C++ type when the registry is read.
    registerRenderTypes();
    registerTextTypes();
    registerUiTypes();
    registerPhysicsTypes();
    registerAudioTypes();
    registerParticleTypes();
    registerSkeletonTypes();
    TapTrigger::registerType();
}

} // namespace engine
