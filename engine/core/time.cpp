/*
 * Forwards each read to the time values held by the current world, so making another world current
 * also switches the clock.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {
namespace {
const World::TimeState& state() {
    // Stands in when no world is current: reads then give TimeState's defaults.
    static const World::TimeState none;
    World* w = World::currentOrNull();
    return w ? w->timeState() : none;
}
} // namespace

double Time::time() { return state().time; }
float Time::deltaTime() { return state().deltaTime; }
double Time::unscaledTime() { return state().unscaledTime; }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
std::uint64_t Time::frameCount() { return state().frameCount; }
float Time::timeScale() { return state().timeScale; }
// A negative scale is stored as 0, so game time can't run backwards.
void Time::setTimeScale(float scale) {
    if (World* w = World::currentOrNull()) w->timeState().timeScale = scale < 0 ? 0 : scale;
}

} // namespace engine
