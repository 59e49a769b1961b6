#include "engine/audio/audio_source.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/audio/al_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

float clampPitch(float p) { return std::clamp(p, 0.01f, 10.0f); }

} // namespace

AudioSource::~AudioSource() { releaseVoice(); }

void AudioSource::registerType() {
    engine::registerType<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

AudioSystem* AudioSource::findSystem() const {
    if (!system_) {
        system_ = gameObject().world().system<AudioSystem>();
        if (!system_ && gameObject().world().firstTime("audio: no AudioSystem"))
            Log::info("audio: no AudioSystem in this world; audio sources are silent");
    }
    return system_;
}

bool AudioSource::ensureVoice() {
    if (voice_) return true;
    AudioSystem* sys = findSystem();
    if (!sys || !sys->device()) return false;
    sys->device()->makeCurrent();
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR || v == 0) {
        if (gameObject().world().firstTime("audio: no free voice")) {
            Log::error("audio: the mixer has no free voice for \"{}\"; it and any further sources stay silent",
                       name());
        }
        return false;
    }
    // Every buffer is stereo (see AudioClip) and goes straight to the output channels.
    alSourcei(v, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v, AL_POSITION, 0.0f, 0.0f, 0.0f);
    voice_ = v;
    appliedGain_ = appliedPitch_ = -1.0f;
    appliedLoop_ = -1;
    sys->attach(this);
    return true;
}

void AudioSource::releaseVoice() {
    if (!voice_) return;
    if (voiceReady()) {
        ALuint v = voice_;
        alSourceStop(v);
        alSourcei(v, AL_BUFFER, 0);
        alDeleteSources(1, &v);
    }
    if (system_) system_->detach(this);
    voice_ = 0;
    bound_.reset();
}

void AudioSource::systemClosing() {
    releaseVoice();
    system_ = nullptr;
}

void AudioSource::awake() {
    // The voice is made at set-up, so the first press does not have to.
    ensureVoice();
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

bool AudioSource::voiceReady() const {
    if (!voice_ || !system_ || !system_->device()) return false;
    system_->device()->makeCurrent();
    return true;
}

void AudioSource::silence() {
    if (voiceReady()) alSourceStop(voice_);
    silentPlaying_ = false;
}

void AudioSource::onDisable() { silence(); }

void AudioSource::onDestroy() { releaseVoice(); }

double AudioSource::unscaledNow() const { return gameObject().world().timeState().unscaledTime; }

void AudioSource::applyAll() {
    float gain = mute ? 0.0f : std::max(0.0f, volume);
    if (gain != appliedGain_) {
        alSourcef(voice_, AL_GAIN, gain);
        appliedGain_ = gain;
    }
    float p = clampPitch(pitch);
    if (p != appliedPitch_) {
        alSourcef(voice_, AL_PITCH, p);
        appliedPitch_ = p;
    }
    int l = loop ? 1 : 0;
    if (l != appliedLoop_) {
        alSourcei(voice_, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
        appliedLoop_ = l;
    }
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    if (!clip) {
        // Nothing to play: whatever was sounding ends, as with any new play.
        silence();
        return;
    }
    if (Trace::enabled())
        Trace::emit("audio.play", {{"object", std::string_view(name())},
                                   {"clip", std::string_view(clip->name())},
                                   {"pitch", pitch},
                                   {"volume", volume}});
    if (ensureVoice()) {
        AudioSystem* sys = system_;
        sys->device()->makeCurrent();
        ALuint buffer = clip->bufferFor(sys->device());
        if (buffer) {
            // Rewind: back to the start and detached from the mixer, so the buffer may change.
            alSourceRewind(voice_);
            if (bound_ != clip) {
                alSourcei(voice_, AL_BUFFER, static_cast<ALint>(buffer));
                bound_ = clip;
            }
            applyAll();
            alSourcePlay(voice_);
            startFrame_ = sys->output() == AudioOutput::Loopback ? static_cast<std::int64_t>(sys->renderedFrames()) : -1;
            return;
        }
    }
    silentPlaying_ = true;
    silentStart_ = unscaledNow();
    silentLength_ = loop ? -1.0 : static_cast<double>(clip->length()) / clampPitch(pitch);
}

void AudioSource::restart() {
    if (!isActiveAndEnabled()) return;
    if (Trace::enabled() && isPlaying())
        Trace::emit("audio.stop", {{"object", std::string_view(name())},
                                   {"clip", bound_ ? std::string_view(bound_->name()) : std::string_view()},
                                   {"pitch", pitch},
                                   {"volume", volume}});
    play(); // rewinds a sounding voice itself: no separate stop
}

void AudioSource::stop() {
    bool was = isPlaying();
    silence();
    if (was && Trace::enabled())
        Trace::emit("audio.stop", {{"object", std::string_view(name())},
                                   {"clip", bound_ ? std::string_view(bound_->name()) : std::string_view()},
                                   {"pitch", pitch},
                                   {"volume", volume}});
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (voiceReady()) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice_, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    if (!silentPlaying_) return false;
    return silentLength_ < 0 || unscaledNow() - silentStart_ < silentLength_;
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (voiceReady()) applyAll();
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (voiceReady()) applyAll();
}

void AudioSource::syncVoice() {
    if (!voice_) return;
    // Upload a newly assigned clip now, so the press that plays it does no work.
    if (clip && clip != bound_) clip->bufferFor(system_->device());
    applyAll();
}

} // namespace engine
