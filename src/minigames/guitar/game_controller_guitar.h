#pragma once
// The guitar minigame. Its strings are InstrumentKeys that sound by themselves; the
// controller adds the buttons that pop in one after another when the guitar starts, song
// buttons that start and stop a song and blink while it plays, instrument buttons, and a
// tremolo that tilts the arm and bends every string's pitch for a moment. Scene controls
// call activeTremolo, playMusic(i) and playInstrument(i).

#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/color.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_handle.h"
#include "src/game/minigame_base_controller.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
class Transform;
} // namespace engine
class InstrumentKey;

class GameControllerGuitar : public MinigameBaseController {
public:
    /// Registered as "GameControllerGuitar" (inherits "MinigameBaseController") with the
    /// fields below and the methods "activeTremolo", "playMusic", "playInstrument".
    static void registerType();

    /// The strings; the tremolo bends their audio sources.
    std::vector<engine::Handle<InstrumentKey>> instrumentKeys;
    /// The tremolo arm picture.
    engine::Handle<engine::GameObject> tremolo;
    /// Song buttons' pictures; index i belongs to song i (parallel to audioClipsMusic).
    std::vector<engine::Handle<engine::SpriteRenderer>> buttonsMusic;
    /// Buttons that pop in when the guitar starts, in pop-in order.
    std::vector<engine::Handle<engine::Transform>> gameObjectsButton;
    engine::Handle<engine::AudioSource> audioSourceMusic;
    engine::Handle<engine::AudioSource> audioSourceInstrument;
    /// The tremolo's own sound: played when a tremolo finds no string sounding (so the
    /// wavy button and the arm always answer), and bent with the strings.
    engine::Handle<engine::AudioSource> audioSourceTremolo;
    /// The pop-in sound.
    std::shared_ptr<engine::AudioClip> audioClipEnterButton;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClipsMusic;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClipsInstrument;

    /// Song button colours: lit (grey 169/255) and normal (white).
    static constexpr const char* kColorLit = "#A9A9A9FF";
    static constexpr const char* kColorNormal = "#FFFFFF";
    /// Tremolo: arm angle (degrees about z), pitch at the bottom of the bend, and the
    /// duration of each of its two legs (seconds).
    static constexpr float kTremoloAngle = -18.0f;
    static constexpr float kTremoloPitch = 0.8f;
    static constexpr float kTremoloLeg = 0.2f;

    /// Shows the guitar and its panel, hides the pop-in buttons and pops them in again.
    void Init() override;
    /// Hides the guitar and its panel (ending both routines); the song state is kept.
    void Exit() override;
    void start() override {}

    /// Tilts the arm to -18 degrees and back, and bends every string down to 0.8 of its
    /// pitch and back, 0.4 s in all; with no string sounding, it plays audioSourceTremolo
    /// and bends that. A tremolo started while one is still running first puts the arm and
    /// the strings back at rest, so they always end where they started.
    void activeTremolo();
    /// Starts song i, or stops it when it is the current song. An index without a song or
    /// a song button is refused (logged) and changes nothing.
    void playMusic(int i);
    /// Plays instrument sound i, cutting the previous one. An index without a sound is
    /// refused (logged).
    void playInstrument(int i);

    /// 0 when no song runs (or the last was stopped), else the current song's index + 1.
    int musicActive() const { return musicActive_; }

    /// The staged pop-in: after 0.4 s each button in turn appears, punches to +0.2 and
    /// back over 0.2 s with the pop-in sound, 0.1 s apart.
    engine::Routine buttonsAnimation();
    /// Blinks song button i grey then white, once a second, until stopped.
    engine::Routine lightControlMusicButton(int i);

private:
    void setAllSongButtons(const engine::Color& color);
    bool tremoloRunning() const;

    // The running tremolo's tweens and the values they return to.
    std::vector<engine::TweenHandle> tremoloTweens_;
    glm::quat restArmRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::pair<engine::Handle<engine::AudioSource>, float>> restPitches_;

    int musicActive_ = 0;
    glm::vec3 originalScale_{1.0f, 1.0f, 1.0f};
};
