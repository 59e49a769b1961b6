#include "engine/app/register_engine.h"

#include "engine/app/tap_trigger.h"
#include "engine/audio/register.h"
#include "engine/particles/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#if TB_HAS_TEXT
#include "engine/text/register.h"
#endif
#if TB_HAS_UI
#include "engine/ui/register.h"
#endif

namespace engine {

void registerEngineTypes() {
    // Base types first where others inherit their fields (Renderer before ParticleSystem
    // and the world-space labels).
    registerRenderTypes();
#if TB_HAS_TEXT
    registerTextTypes();
#endif
    registerPhysicsTypes();
    registerAudioTypes();
    registerParticleTypes();
#if TB_HAS_UI
    registerUiTypes();
#endif
    TapTrigger::registerType();
}

} // namespace engine
