/*
 * Calls registerType() on six component classes in turn; a new audio component needs its own line
 * here to be registered.
 */
#include "src/audio/register.h"

#include "src/audio/music_button.h"
#include "src/audio/music_manager.h"
#include "src/audio/one_shots.h"

void registerAudioTypes() {
    Model::MusicManager::registerType();
    MusicButton::registerType();
    AutoDestroyAudioObject::registerType();
    AutoDestroyAudio::registerType();
    SoundTransition::registerType();
    Helpers::AutoDestroyParticleSystem::registerType();
}
