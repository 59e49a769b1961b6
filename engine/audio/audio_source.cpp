#include "engine/audio/audio_source.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/al_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

float clampPitch(float p) { return std::clamp(p, 0.01f, 10.0f); }

// A voice's gain may pass 1 by the pan law's lift on one side (up to about 1.41).
constexpr float kMaxVoiceGain = 2.0f;

} // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { releaseVoice(); }

void AudioSource::registerType() {
    engine::registerType<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("pan", &AudioSource::pan)
        .field("panFromScreen", &AudioSource::panFromScreen)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

AudioSystem* AudioSource::findSystem() const {
    if (!system_) {
        system_ = gameObject().world().findService<AudioSystem>();
        if (!system_ && gameObject().world().firstTime("audio: no AudioSystem"))
            Log::info("audio: no AudioSystem in this world; audio sources are silent");
    }
    return system_;
}

bool AudioSource::ensureVoice() {
    if (voices_[0]) return true;
    AudioSystem* sys = findSystem();
    if (!sys || !sys->device()) return false;
    sys->device()->makeCurrent();
    alGetError();
    ALuint v[4] = {0, 0, 0, 0};
    alGenSources(4, v);
    if (alGetError() != AL_NO_ERROR || v[0] == 0 || v[1] == 0 || v[2] == 0 || v[3] == 0) {
        if (alIsSource(v[0])) alDeleteSources(4, v);
        if (gameObject().world().firstTime("audio: no free voice")) {
            Log::error("audio: the mixer has no free voice for \"{}\"; it and any further sources stay silent",
                       name());
        }
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // A stereo buffer goes straight to the output channels; a mono one is panned by the
        // mixer, and at the far left (or right) its pan puts it on that channel alone, at
        // its own level: the voice and its partner are the two sides of one sound.
        alSourcei(v[i], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(v[i], AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v[i], AL_POSITION, i < 2 ? -1.0f : 1.0f, 0.0f, 0.0f);
        alSourcef(v[i], AL_MAX_GAIN, kMaxVoiceGain);
    }
    for (int i = 0; i < 2; ++i) {
        voices_[i] = v[i];
        partners_[i] = v[2 + i];
        paired_[i] = false;
        fading_[i] = false;
    }
    current_ = 0;
    appliedGain_ = appliedPitch_ = -1.0f;
    appliedLoop_ = -1;
    sys->attach(this);
    return true;
}

bool AudioSource::voicePlaying(int i) const {
    ALint state = AL_STOPPED;
    alGetSourcei(voices_[i], AL_SOURCE_STATE, &state);
    // A stream that ran dry (frames stalled longer than its queue lasts) still plays.
    return state == AL_PLAYING || (streams_[i] && streams_[i]->hasMore());
}

void AudioSource::fadeOut(int i) {
    alSourcef(voices_[i], AL_GAIN, 0.0f);
    alSourcef(partners_[i], AL_GAIN, 0.0f);
    fading_[i] = true;
    fadeMark_[i] = system_->mixedFrames();
    if (i == current_) appliedGain_ = -1.0f;
}

void AudioSource::finishFades() {
    for (int i = 0; i < 2; ++i) {
        if (!fading_[i] || !system_->fadeDone(fadeMark_[i])) continue;
        stopVoice(i);
        fading_[i] = false;
    }
}

void AudioSource::stopVoice(int i) {
    const ALuint pair[2] = {voices_[i], partners_[i]};
    alSourceStopv(2, pair);
    if (streams_[i]) streams_[i]->halt();
}

bool AudioSource::streaming(int i) const { return streams_[i] && streams_[i]->active(); }

bool AudioSource::hasActiveStream() const { return streaming(0) || streaming(1); }

void AudioSource::feedStreams() {
    for (int i = 0; i < 2; ++i)
        if (streaming(i)) streams_[i]->feed(loop);
}

void AudioSource::releaseVoice() {
    if (!voices_[0]) return;
    if (voiceReady()) {
        // Handed over: a sounding voice fades out in the mixer instead of being cut (a
        // stream goes with its voice: its queue holds far more than the fade needs).
        for (int i = 0; i < 2; ++i) {
            const bool sounding = voicePlaying(i);
            system_->retireVoice(voices_[i], sounding, std::move(streams_[i]));
            system_->retireVoice(partners_[i], sounding && paired_[i]);
        }
    }
    streams_[0].reset();
    streams_[1].reset();
    if (system_) system_->detach(this);
    voices_[0] = voices_[1] = 0;
    partners_[0] = partners_[1] = 0;
    paired_[0] = paired_[1] = false;
    bound_[0].reset();
    bound_[1].reset();
    fading_[0] = fading_[1] = false;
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
    if (!voices_[0] || !system_ || !system_->device()) return false;
    system_->device()->makeCurrent();
    return true;
}

void AudioSource::silence() {
    if (voiceReady() && !fading_[current_] && voicePlaying(current_)) {
        // Not heard yet (started since the last mixing step): nothing to fade.
        if (system_->mixedFrames() == startMark_)
            stopVoice(current_);
        else
            fadeOut(current_);
    }
    silentPlaying_ = false;
}

void AudioSource::onDisable() { silence(); }

void AudioSource::onDestroy() { releaseVoice(); }

double AudioSource::unscaledNow() const { return gameObject().world().timeState().unscaledTime; }

void AudioSource::applyAll(bool force) {
    if (force) {
        appliedGain_ = appliedPitch_ = -1.0f;
        appliedPan_ = 2.0f;
        appliedLoop_ = -1;
    }
    if (fading_[current_]) return; // its gain belongs to the fade now
    const ALuint voice = voices_[current_];
    const ALuint partner = partners_[current_];
    const bool paired = paired_[current_];
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // A mono clip takes its place between the speakers; a stereo or streamed one plays as
    // it is, on the voice alone.
    const float place = paired ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    if (gain != appliedGain_ || place != appliedPan_) {
        const PanGains g = panGains(place);
        alSourcef(voice, AL_GAIN, paired ? gain * g.left : gain);
        alSourcef(partner, AL_GAIN, paired ? gain * g.right : 0.0f);
        appliedGain_ = gain;
        appliedPan_ = place;
    }
    float p = clampPitch(pitch);
    if (p != appliedPitch_) {
        alSourcef(voice, AL_PITCH, p);
        alSourcef(partner, AL_PITCH, p);
        appliedPitch_ = p;
    }
    // A stream loops by reading on from the file's start; its queue must not loop.
    int l = loop && !streaming(current_) ? 1 : 0;
    if (l != appliedLoop_) {
        alSourcei(voice, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
        alSourcei(partner, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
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
    if (panFromScreen) placeFromScreen();
    if (Trace::enabled())
        Trace::emit("audio.play", {{"object", std::string_view(name())},
                                   {"clip", std::string_view(clip->name())},
                                   {"pitch", pitch},
                                   {"volume", volume},
                                   {"pan", clip->channels() == 1 && !clip->streamed() ? std::clamp(pan, -1.0f, 1.0f) : 0.0f},
                                   {"streamed", clip->streamed()}});
    if (ensureVoice()) {
        AudioSystem* sys = system_;
        sys->device()->makeCurrent();
        // A short clip is decoded (if the background has not got to it yet) and uploaded
        // here at the latest; a long one starts streaming below.
        ALuint buffer = clip->streamed() ? 0 : clip->bufferFor(sys->device());
        if (buffer || clip->streamed()) {
            // A sound already heard fades out on its voice while the new one starts on the
            // other; one started since the last mixing step is simply started again.
            const bool heard = voicePlaying(current_) && sys->mixedFrames() != startMark_;
            if (heard || fading_[current_]) {
                if (!fading_[current_]) fadeOut(current_);
                current_ ^= 1;
            }
            const ALuint voice = voices_[current_];
            const ALuint partner = partners_[current_];
            fading_[current_] = false; // a fade long done (or, rarely, one cut short)
            // Rewind: back to the start and detached from the mixer, so the buffer may change.
            const ALuint pair[2] = {voice, partner};
            alSourceRewindv(2, pair);
            const bool paired = !clip->streamed() && clip->channels() == 1;
            if (clip->streamed()) {
                auto& stream = streams_[current_];
                if (!stream) stream = std::make_unique<detail::ClipStream>(sys->device());
                bound_[current_] = nullptr;
                alSourcei(partner, AL_BUFFER, 0);
                if (!stream->start(voice, clip, loop)) {
                    // A broken file (logged by the stream): silent, as without an output.
                    silentPlaying_ = true;
                    silentStart_ = unscaledNow();
                    silentLength_ = loop ? -1.0 : static_cast<double>(clip->length()) / clampPitch(pitch);
                    return;
                }
                bound_[current_] = clip;
            } else if (bound_[current_] != clip || streaming(current_)) {
                if (streaming(current_)) streams_[current_]->halt();
                alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcei(partner, AL_BUFFER, paired ? static_cast<ALint>(buffer) : 0);
                bound_[current_] = clip;
            }
            paired_[current_] = paired;
            applyAll(true);
            // Both sides start on the same output sample.
            if (paired)
                alSourcePlayv(2, pair);
            else
                alSourcePlay(voice);
            startMark_ = sys->mixedFrames();
            startFrame_ = sys->output() == AudioOutput::Loopback ? static_cast<std::int64_t>(sys->renderedFrames()) : -1;
            return;
        }
    }
    silentPlaying_ = true;
    silentStart_ = unscaledNow();
    silentLength_ = loop ? -1.0 : static_cast<double>(clip->length()) / clampPitch(pitch);
}

std::string_view AudioSource::soundingClipName() const {
    // The clip on the voice; without an output (a silent window run) the assigned one.
    if (bound_[current_]) return bound_[current_]->name();
    return clip ? std::string_view(clip->name()) : std::string_view();
}

AudioSource::PanGains AudioSource::panGains(float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    // The middle is exact: both sides at the clip's own level, as without a place.
    if (pan == 0.0f) return {1.0f, 1.0f};
    const double angle = (static_cast<double>(pan) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::numbers::sqrt2 * std::cos(angle)),
            static_cast<float>(std::numbers::sqrt2 * std::sin(angle))};
}

void AudioSource::placeFromScreen() {
    AudioSystem* sys = findSystem();
    if (!sys) return;
    if (const auto across = sys->screenPlace(gameObject())) pan = kScreenPanSpread * std::clamp(*across, -1.0f, 1.0f);
}

void AudioSource::restart() {
    if (!isActiveAndEnabled()) return;
    if (Trace::enabled() && isPlaying())
        Trace::emit("audio.stop", {{"object", std::string_view(name())},
                                   {"clip", soundingClipName()},
                                   {"pitch", pitch},
                                   {"volume", volume}});
    play(); // fades the sounding voice out under the new start itself: no separate stop
}

void AudioSource::stop() {
    bool was = isPlaying();
    silence();
    if (was && Trace::enabled())
        Trace::emit("audio.stop", {{"object", std::string_view(name())},
                                   {"clip", soundingClipName()},
                                   {"pitch", pitch},
                                   {"volume", volume}});
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (voiceReady() && !fading_[current_] && voicePlaying(current_)) return true;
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
    if (!voices_[0]) return;
    // Upload a newly assigned clip once it is decoded, so the press that plays it does no
    // work; one still waiting for the background is left to it (or to the press).
    if (clip && clip != bound_[current_] && !clip->streamed() && !clip->uploadedTo(system_->device()) &&
        clip->decoded())
        clip->bufferFor(system_->device());
    applyAll();
    finishFades();
    feedStreams();
}

} // namespace engine
