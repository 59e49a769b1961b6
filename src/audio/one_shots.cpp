/*
 * Plays sounds and effects once and removes the objects that carry them. Each self-removing
 * component polls in update() and destroys its object when its source or particle system is no
 * longer playing; the two sound components wait for a flag that their play method sets, so an
 * object that has not been asked to sound stays. AutoDestroyAudio itself only makes and drives a
 * separate sound object, through a handle that tells it when a new one is needed.
 */
#include "src/audio/one_shots.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"

// AutoDestroyAudioObject ------------------------------------------------------------------

void AutoDestroyAudioObject::registerType() {
    engine::registerType<AutoDestroyAudioObject>("AutoDestroyAudioObject").method("Play", &AutoDestroyAudioObject::Play);
}

// The source made here is where setAudioSource() puts the clip, so awake() has to run before that
// call; otherwise only the object's name would change.
void AutoDestroyAudioObject::awake() {
    auto* source = gameObject().addComponent<engine::AudioSource>();
    // It sounds only when asked to.
    source->playOnAwake = false;
    audioSource_ = source;
}

void AutoDestroyAudioObject::setAudioSource(const std::shared_ptr<engine::AudioClip>& audioClip) {
    if (auto* s = audioSource_.get()) s->clip = audioClip;
    gameObject().setName(audioClip ? audioClip->name() : "none");
}

void AutoDestroyAudioObject::Play() {
    if (auto* s = audioSource_.get()) s->play();
    // Set even when nothing could be started, so an object without a working source is removed by
    // the next update() instead of staying in the scene.
    isPlay_ = true;
}

void AutoDestroyAudioObject::update() {
    engine::AudioSource* s = audioSource_.get();
    // The flag keeps the object alive between its creation and the first Play(), when the source
    // is silent too.
    if (isPlay_ && !(s && s->isPlaying())) gameObject().world().destroy(&gameObject());
}

// AutoDestroyAudio -------------------------------------------------------------------------

void AutoDestroyAudio::registerType() {
    engine::registerType<AutoDestroyAudio>("AutoDestroyAudio")
        .field("audioClip", &AutoDestroyAudio::audioClip)
        .method("Play", &AutoDestroyAudio::Play)
        .method("destroy", &AutoDestroyAudio::destroy);
}

void AutoDestroyAudio::start() {
    // Play() may have come before start() and made the sound object already; a second one would be
    // left in the scene, never played.
    if (!autoDestroyAudioObject_) makeSoundObject();
}

// Creates the object through the world, not as a child, so it does not share the fate of the
// asking object. The clip is read at this moment: changing audioClip later reaches only the next
// sound object.
AutoDestroyAudioObject* AutoDestroyAudio::makeSoundObject() {
    engine::GameObject* object = gameObject().world().createObject("none");
    gameObjectAudio_ = object;
    auto* sound = object->addComponent<AutoDestroyAudioObject>();
    autoDestroyAudioObject_ = sound;
    sound->setAudioSource(audioClip);
    return sound;
}

void AutoDestroyAudio::Play() {
    // The sound object goes once its sound has ended (or destroy() took it): a later request
    // gets a new one, so every Play sounds.
    AutoDestroyAudioObject* sound = autoDestroyAudioObject_.get();
    if (!sound) sound = makeSoundObject();
    sound->Play();
}

void AutoDestroyAudio::destroy() {
    if (auto* sound = autoDestroyAudioObject_.get()) gameObject().world().destroy(&sound->gameObject());
}

// SoundTransition --------------------------------------------------------------------------

void SoundTransition::registerType() {
    engine::registerType<SoundTransition>("SoundTransition")
        .field("sound", &SoundTransition::sound)
        .method("playSound", &SoundTransition::playSound);
}

void SoundTransition::start() {
    isInit_ = false;
    // Without a clip no source is added; setSound() makes it when a clip arrives.
    if (!sound) return;
    // setSound() may have run before start(), in which case its source is used again.
    engine::AudioSource* source = soundSource_.get();
    if (!source) {
        source = gameObject().addComponent<engine::AudioSource>();
        soundSource_ = source;
    }
    source->clip = sound;
}

void SoundTransition::setSound(const std::shared_ptr<engine::AudioClip>& clip) {
    // One source, whatever the number of calls: a new one each time would pile up sources.
    engine::AudioSource* source = soundSource_.get();
    if (!source) {
        source = gameObject().addComponent<engine::AudioSource>();
        source->playOnAwake = false;
        soundSource_ = source;
    }
    source->clip = clip;
    // Kept in step with the source, because playSound() and update() test this field. A null clip
    // therefore makes playSound() do nothing and keeps update() from destroying the object.
    sound = clip;
}

void SoundTransition::playSound() {
    if (!sound) return;
    if (auto* s = soundSource_.get()) s->play();
    // Arms update(), which from now on destroys the whole object, not just this component, once
    // the source falls silent.
    isInit_ = true;
    // Only this object is to survive: one below a parent moves to the top of the scene first,
    // or its whole hierarchy would be kept into the next scene.
    if (gameObject().transform().parent()) gameObject().transform().setParent(nullptr, true);
    gameObject().world().dontDestroyOnLoad(&gameObject());
}

void SoundTransition::update() {
    engine::AudioSource* s = soundSource_.get();
    if (sound && isInit_ && !(s && s->isPlaying())) gameObject().world().destroy(&gameObject());
}

// AutoDestroyParticleSystem ----------------------------------------------------------------

namespace Helpers {

void AutoDestroyParticleSystem::registerType() {
    engine::registerType<AutoDestroyParticleSystem>("AutoDestroyParticleSystem")
        .field("DestroyParent", &AutoDestroyParticleSystem::DestroyParent);
}

void AutoDestroyParticleSystem::start() {
    _particleSystem = getComponent<engine::ParticleSystem>();
    if (!_particleSystem) engine::Log::info("{}: AutoDestroyParticleSystem needs a ParticleSystem on its object", name());
}

// A missing particle system counts as finished, so the object is destroyed at the first update().
// The same happens to a system that is not yet playing by then; it must be started earlier.
void AutoDestroyParticleSystem::update() {
    engine::ParticleSystem* ps = _particleSystem.get();
    if (ps && ps->isPlaying()) return;
    engine::World& world = gameObject().world();
    // The parent goes only if DestroyParent is set and there is one; the object itself is
    // destroyed in either case.
    if (engine::Transform* parent = gameObject().transform().parent(); parent && DestroyParent)
        world.destroy(&parent->gameObject());
    world.destroy(&gameObject());
}

} // namespace Helpers
