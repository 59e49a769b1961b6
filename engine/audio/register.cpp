/*
 * Leaves the registration to AudioSource, the one type registered here.
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_source.h"

namespace engine {

void registerAudioTypes() { AudioSource::registerType(); }

} // namespace engine
