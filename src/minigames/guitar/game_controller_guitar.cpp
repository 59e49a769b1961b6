/*
 * Runs the guitar on top of the shared minigame base: Init shows it and starts the pop-in routine,
 * and the registered methods answer the scene's controls. playMusic and the blinking routine work
 * together through musicActive_, where 0 means no song and i + 1 means song i. The tremolo keeps
 * its tweens and the rest values of arm and pitches between calls, so that a second one can begin
 * from rest.
 */
#include "src/minigames/guitar/game_controller_guitar.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween_bindings/audio_tweens.h"
#include "engine/tween/tweens.h"
#include "src/app/tools.h"
#include "src/game/instrument_key.h"

namespace {

// Parsed on first use and then kept, so the blinking does not read the hex string again at every
// change.
const engine::Color& litColor() {
    static const engine::Color c = Helpers::Tools::hexToColor(GameControllerGuitar::kColorLit);
    return c;
}

const engine::Color& normalColor() {
    static const engine::Color c = Helpers::Tools::hexToColor(GameControllerGuitar::kColorNormal);
    return c;
}

// The sign is tested before the cast, which would turn a negative index into a huge one. With two
// songs, 0 and 1 pass while -1 and 2 are refused.
bool inRange(int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

} // namespace

void GameControllerGuitar::registerType() {
    engine::registerType<GameControllerGuitar>("GameControllerGuitar")
        .inherit<MinigameBaseController>()
        .field("instrumentKeys", &GameControllerGuitar::instrumentKeys)
        .field("tremolo", &GameControllerGuitar::tremolo)
        .field("buttonsMusic", &GameControllerGuitar::buttonsMusic)
        .field("gameObjectsButton", &GameControllerGuitar::gameObjectsButton)
        .field("audioSourceMusic", &GameControllerGuitar::audioSourceMusic)
        .field("audioSourceInstrument", &GameControllerGuitar::audioSourceInstrument)
        .field("audioSourceTremolo", &GameControllerGuitar::audioSourceTremolo)
        .field("audioClipEnterButton", &GameControllerGuitar::audioClipEnterButton)
        .field("audioClipsMusic", &GameControllerGuitar::audioClipsMusic)
        .field("audioClipsInstrument", &GameControllerGuitar::audioClipsInstrument)
        .method("activeTremolo", &GameControllerGuitar::activeTremolo)
        .method("playMusic", &GameControllerGuitar::playMusic)
        .method("playInstrument", &GameControllerGuitar::playInstrument);
}

void GameControllerGuitar::Init() {
    // Shown before the routine starts, because hiding the guitar ends its routines.
    setShown(true);
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

// The music source is not touched, so a song goes on sounding while the guitar is hidden.
void GameControllerGuitar::Exit() { setShown(false); }

engine::Routine GameControllerGuitar::buttonsAnimation() {
    return stagedPopIn(gameObjectsButton, originalScale_, audioClipEnterButton, PopInStyle::Touchable);
}

// Finished tweens stay in the list until the next tremolo, so each handle has to be asked; a
// filled list does not mean one is running.
bool GameControllerGuitar::tremoloRunning() const {
    for (const auto& t : tremoloTweens_)
        if (t.isActive()) return true;
    return false;
}

void GameControllerGuitar::activeTremolo() {
    engine::GameObject* arm = tremolo.get();
    // The sources the tremolo bends: every string's, and its own sound's.
    std::vector<engine::AudioSource*> bent;
    bool sounding = false;
    for (auto& key : instrumentKeys)
        if (InstrumentKey* k = key.get())
            if (engine::AudioSource* s = k->getAudioSource()) {
                // Silent strings are bent too, so a string struck during the tremolo sounds bent
                // like the others.
                bent.push_back(s);
                sounding = sounding || s->isPlaying();
            }
    // Added after the loop, so that `sounding` speaks for the strings alone.
    engine::AudioSource* own = audioSourceTremolo.get();
    if (own) bent.push_back(own);
    // Each tremolo returns to where it started. Started again mid-bend, it would return to
    // the bent values and leave the strings out of tune for good: put everything back at
    // rest first.
    if (tremoloRunning()) {
        for (const auto& t : tremoloTweens_) t.kill();
        if (arm) arm->transform().setRotation(restArmRotation_);
        // The handles are resolved again here, since a source may have gone since its pitch was
        // noted.
        for (auto& [source, pitch] : restPitches_)
            if (engine::AudioSource* s = source.get()) s->pitch = pitch;
    } else {
        // Rest values are taken only when no tremolo runs; at any other time the arm and pitches
        // may be partway through a bend.
        if (arm) restArmRotation_ = arm->transform().rotation();
        restPitches_.clear();
        for (engine::AudioSource* s : bent) restPitches_.emplace_back(s, s->pitch);
    }
    tremoloTweens_.clear();
    if (own && !sounding) own->play();

    // Two yoyo legs of 0.2 s: the arm reaches -18 degrees at 0.2 s and is back at 0.4 s. The
    // pitches below keep the same timing.
    if (arm)
        tremoloTweens_.push_back(engine::tween::rotateTo(arm->transform(), {0.0f, 0.0f, kTremoloAngle}, kTremoloLeg,
                                                         engine::RotateMode::Shortest)
                                     .setLoops(2, engine::LoopKind::Yoyo));
    for (engine::AudioSource* source : bent)
        tremoloTweens_.push_back(
            engine::tween::pitchTo(*source, kTremoloPitch, kTremoloLeg).setLoops(2, engine::LoopKind::Yoyo));
}

void GameControllerGuitar::setAllSongButtons(const engine::Color& color) {
    for (auto& button : buttonsMusic)
        if (engine::SpriteRenderer* r = button.get()) r->setColor(color);
}

void GameControllerGuitar::playMusic(int i) {
    // Refused before anything changes: a bad index must not stop the blinking of a song
    // that goes on playing.
    if (!inRange(i, audioClipsMusic.size()) || !inRange(i, buttonsMusic.size())) {
        engine::Log::error("{}: playMusic({}): there are {} songs and {} song buttons", name(), i,
                           audioClipsMusic.size(), buttonsMusic.size());
        return;
    }
    // The old blinking must end before the repaint, or it would go on colouring its button. The
    // repaint then clears a button that was left grey.
    stopRoutine("lightControlMusicButton");
    setAllSongButtons(normalColor());
    engine::AudioSource* music = audioSourceMusic.get();
    // playMusic(1) stores 2, so a second playMusic(1) matches and stops the song, while
    // playMusic(0) looks for 1 and switches songs instead. The shift by one keeps song 0 apart
    // from "no song".
    if (musicActive_ == i + 1) {
        if (music) music->stop();
        musicActive_ = 0;
        return;
    }
    if (music) {
        music->clip = audioClipsMusic[static_cast<std::size_t>(i)];
        music->play();
    } else {
        engine::Log::error("{}: playMusic({}): no audioSourceMusic", name(), i);
    }
    // The routine turns the button grey before its first wait, so it has to start after the
    // repaint above.
    startRoutine("lightControlMusicButton", lightControlMusicButton(i));
    musicActive_ = i + 1;
}

// Relies on playMusic having checked i. The loop never looks at the music source, so the button
// blinks on after the clip has ended, until playMusic or Exit stops it.
engine::Routine GameControllerGuitar::lightControlMusicButton(int i) {
    for (;;) {
        if (engine::SpriteRenderer* r = buttonsMusic[static_cast<std::size_t>(i)].get()) r->setColor(litColor());
        co_await engine::waitForSeconds(0.5);
        if (engine::SpriteRenderer* r = buttonsMusic[static_cast<std::size_t>(i)].get()) r->setColor(normalColor());
        co_await engine::waitForSeconds(0.5);
    }
}

void GameControllerGuitar::playInstrument(int i) {
    if (!inRange(i, audioClipsInstrument.size())) {
        engine::Log::error("{}: playInstrument({}): there are {} instrument sounds", name(), i,
                           audioClipsInstrument.size());
        return;
    }
    engine::AudioSource* source = audioSourceInstrument.get();
    if (!source) {
        engine::Log::error("{}: playInstrument({}): no audioSourceInstrument", name(), i);
        return;
    }
    source->clip = audioClipsInstrument[static_cast<std::size_t>(i)];
    source->play();
}
