/*
 * Runs the looping background music through one audio source and keeps the on/off choice in the
 * stored settings. awake() claims the process-wide instance and records the source, its clip and
 * its volume; the playback code then reaches the source through sound_ and checks it first, so a
 * manager without a source does nothing audible. Immediate and faded requests both end in
 * startSource() and stopSource(), which trace the change, while enabled() does its own tracing
 * where the source's flag alone starts or ends the sound. Both fades overwrite the source's volume
 * as they run and go back to volume_ when done.
 */
#include "src/audio/music_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"

namespace Model {
namespace {

// A source without a clip gives an empty name, so tracing needs no check of its own.
std::string_view clipName(const engine::AudioSource& s) {
    return s.clip ? std::string_view(s.clip->name()) : std::string_view();
}

enum class MusicEdge { Play, Stop };

void traceMusic(MusicEdge edge, const engine::AudioSource& s, float fade) {
    if (engine::Trace::enabled())
        engine::Trace::emit(edge == MusicEdge::Play ? "music.play" : "music.stop", {{"object", std::string_view(s.name())}, {"clip", clipName(s)}, {"fade", fade}});
}

} // namespace

void MusicManager::registerType() {
    engine::registerType<MusicManager>("MusicManager")
        .field("tracks", &MusicManager::tracks)
        .method("Play", &MusicManager::Play)
        .method("Stop", &MusicManager::Stop)
        .method("setVolume", &MusicManager::setVolume)
        .method("playDefaultTrack", &MusicManager::playDefaultTrack)
        .method("playTrack", &MusicManager::playTrackAt)
        .method("mute", &MusicManager::mute)
        .method("enabled", &MusicManager::enabled)
        .method("toggle", &MusicManager::toggle);
}

void MusicManager::awake() {
    // Once the handle is empty, the next manager created takes over as the instance.
    if (instance && instance.get() != this) {
        // A later scene's manager: the first one's music goes on undisturbed. Its source is
        // silenced now, so it cannot sound for the rest of this frame.
        if (auto* s = getComponent<engine::AudioSource>()) s->stop();
        gameObject().world().destroy(&gameObject());
        return;
    }
    // Claimed before the source is looked up: a manager without an AudioSource still becomes the
    // instance, and later ones still remove themselves.
    instance = this;
    gameObject().world().dontDestroyOnLoad(&gameObject());

    sound_ = getComponent<engine::AudioSource>();
    engine::AudioSource* s = sound_.get();
    if (!s) {
        engine::Log::info("{}: MusicManager requires an AudioSource on its object", name());
        return;
    }
    defaultTrack_ = s->clip;
    s->loop = true;
    // Only a stored 1 means on; a missing entry reads as 1 through the default.
    const bool on = gameObject().world().service<engine::Settings>().getInt(kSettingKey, 1) == 1;
    // The source's own play-on-creation starts it when it is enabled (now or when the scene's
    // enable steps run); disabled, it stays silent.
    if (s->playOnAwake && on && !s->isPlaying()) startSource(0.0f);
    // Taken before any fade has touched the source, so this is the scene's own level.
    volume_ = s->volume;
    s->setEnabled(on);
}

void MusicManager::startSource(float fade) {
    engine::AudioSource* s = sound_.get();
    if (!s) return;
    s->play();
    // Checked after play(), so a start that leaves the source silent is not traced as music.
    if (s->isPlaying()) traceMusic(MusicEdge::Play, *s, fade);
}

void MusicManager::stopSource(float fade) {
    engine::AudioSource* s = sound_.get();
    if (!s) return;
    // Read before stop(), which would otherwise hide whether there was a sound to trace.
    const bool was = s->isPlaying();
    s->stop();
    if (was) traceMusic(MusicEdge::Stop, *s, fade);
}

void MusicManager::Play(float fadeDuration) {
    engine::AudioSource* s = sound_.get();
    // A source that is fading out still counts as playing, so Play() during a fade-out changes
    // nothing and the music still stops at its end.
    if (!s || s->isPlaying()) return;
    if (fadeDuration != 0.0f)
        startRoutine("fadePlay", fadePlay(fadeDuration));
    else
        startSource(0.0f);
}

void MusicManager::Stop(float fadeDuration) {
    engine::AudioSource* s = sound_.get();
    if (!s || !s->isPlaying()) return;
    if (fadeDuration != 0.0f)
        startRoutine("fadeStop", fadeStop(fadeDuration));
    else
        stopSource(0.0f);
}

engine::Routine MusicManager::fadePlay(float fadeDuration) {
    float elapsed = 0.0f;
    const float endVolume = sound_ ? sound_->volume : volume_;
    startSource(fadeDuration);
    // With a 2 second fade and frames of 0.5 seconds the volume goes 0.25, 0.5, 0.75 and 1 times
    // endVolume. The first step is set before the first wait, right after the start. A negative
    // duration skips the loop.
    while (fadeDuration > elapsed) {
        elapsed += engine::Time::deltaTime();
        if (auto* s = sound_.get()) s->setVolume(elapsed / fadeDuration * endVolume);
        co_await engine::nextFrame();
    }
    // Ends on volume_ rather than endVolume, so a setVolume() made during the fade takes effect
    // here.
    if (auto* s = sound_.get()) s->setVolume(volume_);
}

engine::Routine MusicManager::fadeStop(float fadeDuration) {
    float elapsed = 0.0f;
    const float initial = sound_ ? sound_->volume : volume_;
    while (fadeDuration > elapsed) {
        elapsed += engine::Time::deltaTime();
        if (auto* s = sound_.get()) s->setVolume(initial - initial * (elapsed / fadeDuration));
        co_await engine::nextFrame();
    }
    // The source stops before its volume is restored; the other way round, the music would be back
    // at full level while still playing.
    stopSource(fadeDuration);
    if (auto* s = sound_.get()) s->setVolume(volume_);
}

void MusicManager::setVolume(float volume) {
    // A fade under way goes on writing its own levels each frame, but finishes on the value stored
    // here.
    volume_ = volume;
    if (auto* s = sound_.get()) s->setVolume(volume);
}

void MusicManager::playDefaultTrack(float fadeDuration) {
    // Play() returns early while music is playing, so the new clip does not cut in. Call Stop()
    // without a fade first to change the track at once.
    if (auto* s = sound_.get()) s->clip = defaultTrack_;
    Play(fadeDuration);
}

void MusicManager::playTrack(int index, float fadeDuration) {
    if (index < 0) {
        // Scene events pass any number; there is no track before the first.
        engine::Log::error("{}: MusicManager.playTrack({}): there is no track below 0; ignored", name(), index);
        return;
    }
    // With three tracks, index 2 picks the last one and 3 or more the default. Negative values are
    // gone by now, so the cast to an unsigned index below is valid.
    if (index >= static_cast<int>(tracks.size())) {
        playDefaultTrack(fadeDuration);
        return;
    }
    if (auto* s = sound_.get()) s->clip = tracks[static_cast<std::size_t>(index)];
    Play(fadeDuration);
}

void MusicManager::mute(bool active) {
    // Touches neither the enabled flag nor the stored choice, so a mute is not remembered.
    if (auto* s = sound_.get()) s->mute = active;
}

void MusicManager::enabled(bool isEnabled) {
    // Stored before the source is checked, so the choice is kept even when there is nothing to
    // switch.
    gameObject().world().service<engine::Settings>().setInt(kSettingKey, isEnabled ? 1 : 0);
    engine::AudioSource* s = sound_.get();
    if (engine::Trace::enabled())
        engine::Trace::emit("music.enabled", {{"object", std::string_view(name())}, {"enabled", isEnabled}});
    if (!s) return;
    // Both states are read before setEnabled() changes them; they decide below which trace event
    // is due and who started the sound.
    const bool wasEnabled = s->enabled();
    const bool wasPlaying = s->isPlaying();
    if (isEnabled && isRoutineRunning("fadeStop")) {
        // Switched on while fading out: the music stays on, so the fade-out must not stop it
        // at its end.
        stopRoutine("fadeStop");
        s->setVolume(volume_);
    }
    s->setEnabled(isEnabled);
    if (!isEnabled) {
        if (wasPlaying) traceMusic(MusicEdge::Stop, *s, 0.0f);
        return;
    }
    // Switched on, the source's own play-on-creation may just have started it.
    if (!wasEnabled && s->isPlaying())
        traceMusic(MusicEdge::Play, *s, 0.0f);
    else
        startSource(0.0f);
}

bool MusicManager::isEnabled() const { return sound_ && sound_->enabled(); }

void MusicManager::toggle() { enabled(!isEnabled()); }

} // namespace Model
