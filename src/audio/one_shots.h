#pragma once
// Components that play something once and clean up after themselves, so a sound or an
// effect can outlive the object that started it.
//
//  - AutoDestroyAudio: before its first frame makes a sound object at the top of the scene
//    (an AutoDestroyAudioObject named after the clip); Play() sounds the clip there, so the
//    sound goes on when the asking object is hidden or destroyed, and the sound object
//    destroys itself in the first frame after its sound has ended (the next Play makes
//    another).
//  - SoundTransition: plays its clip on its own object and keeps that object across a scene
//    change until the sound has ended (a button sound that the change it starts must not cut).
//  - Helpers::AutoDestroyParticleSystem: destroys its object (and optionally the parent)
//    once its particle system has stopped playing.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class ParticleSystem;
} // namespace engine

class AutoDestroyAudioObject : public engine::Behaviour {
public:
    /// Registered as "AutoDestroyAudioObject"; method "Play".
    static void registerType();

    /// Puts the clip on the object's audio source and names the object after the clip
    /// ("none" without one).
    void setAudioSource(const std::shared_ptr<engine::AudioClip>& audioClip);
    /// Starts the sound and arms the self-destruction.
    void Play();

    engine::AudioSource* audioSource() const { return audioSource_.get(); }
    bool isPlay() const { return isPlay_; }

protected:
    void awake() override;
    void update() override;

private:
    engine::Handle<engine::AudioSource> audioSource_;
    bool isPlay_ = false;
};

class AutoDestroyAudio : public engine::Behaviour {
public:
    /// Registered as "AutoDestroyAudio": field "audioClip"; methods "Play", "destroy".
    static void registerType();

    std::shared_ptr<engine::AudioClip> audioClip;

    /// Plays the clip on the sound object (restarting it); once that has gone, on a new one.
    void Play();
    /// Destroys the sound object now, silencing it, if it still exists.
    void destroy();

    /// The sound object's component (empty before the first frame and once it has gone).
    AutoDestroyAudioObject* soundObject() const { return autoDestroyAudioObject_.get(); }

protected:
    void start() override;

private:
    AutoDestroyAudioObject* makeSoundObject();

    engine::Handle<engine::GameObject> gameObjectAudio_;
    engine::Handle<AutoDestroyAudioObject> autoDestroyAudioObject_;
};

class SoundTransition : public engine::Behaviour {
public:
    /// Registered as "SoundTransition": field "sound"; method "playSound".
    static void registerType();

    std::shared_ptr<engine::AudioClip> sound;

    /// Gives the component a clip at run time, on its one audio source (made at the first
    /// call when it has none).
    void setSound(const std::shared_ptr<engine::AudioClip>& clip);
    /// Plays the clip and keeps the object alive across scene loads until it ends. Without
    /// a clip nothing happens.
    void playSound();

    engine::AudioSource* soundSource() const { return soundSource_.get(); }

protected:
    void start() override;
    void update() override;

private:
    engine::Handle<engine::AudioSource> soundSource_;
    bool isInit_ = false;
};

namespace Helpers {

class AutoDestroyParticleSystem : public engine::Behaviour {
public:
    /// Registered as "AutoDestroyParticleSystem": field "DestroyParent".
    static void registerType();

    /// Also destroy the parent object.
    bool DestroyParent = false;

protected:
    void start() override;
    void update() override;

    engine::Handle<engine::ParticleSystem> _particleSystem;
};

} // namespace Helpers
