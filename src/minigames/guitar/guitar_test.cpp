/*
 * Steps a small game screen frame by frame and checks the guitar's pop-in, song buttons,
 * instrument buttons and tremolo against game time. The fixture builds and wires the scene; each
 * test runs a first frame, in which Game starts the guitar, and then calls the controller's
 * methods directly. Results are read from the objects themselves: colours, scales, pitches,
 * playing sources and running routines. No frame passes between a call and the checks right after
 * it, so those see its immediate effect.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween_system.h"
#include "src/game/game.h"
#include "src/minigames/guitar/game_controller_guitar.h"
#include "support/key_rig.h"

using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::TouchWorld;

namespace {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGrey{169 / 255.0f, 169 / 255.0f, 169 / 255.0f, 1};

/// The game screen with the guitar as minigame 0: three pop-in buttons, two song buttons,
/// two strings, a tremolo arm, and sources for songs, instruments and the pop-in sound.
class GuitarTest : public testing::Test {
protected:
    GuitarTest() : rig(w) {
        audio = w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        root = w.world.createObject("Game");
        engine::GameObject* g = w.world.createObject("Guitar", &root->transform());
        panel = w.world.createObject("GuitarPanel");
        w.world.beginBatch();
        guitar = g->addComponent<GameControllerGuitar>();
        // Sits on the guitar's own object, which is where the pop-in finds the source for its
        // sound.
        popSource = g->addComponent<engine::AudioSource>();
        popSource->playOnAwake = false;
        guitar->minigamePanel = panel;
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* b = w.world.createObject("Button" + std::to_string(i), &panel->transform());
            guitar->gameObjectsButton.push_back(&b->transform());
        }
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* b = w.world.createObject("Song" + std::to_string(i), &panel->transform());
            guitar->buttonsMusic.push_back(b->addComponent<engine::SpriteRenderer>());
            // Five seconds is longer than any test here runs, so a song that stops playing was
            // stopped by the controller.
            guitar->audioClipsMusic.push_back(makeNote("song" + std::to_string(i), 5.0f));
        }
        guitar->audioClipsInstrument = {makeNote("drum", 0.3f), makeNote("bell", 0.3f)};
        guitar->audioClipEnterButton = makeNote("pop", 0.05f);
        guitar->audioSourceMusic = addSource("Music");
        guitar->audioSourceInstrument = addSource("Instrument");
        guitar->tremolo = w.world.createObject("TremoloArm", &panel->transform());
        w.world.endBatch();
        guitar->instrumentKeys = {rig.key("StringA", {20, 50}), rig.key("StringB", {40, 50})};
        // Added last, when the guitar has all its references, because Game is what starts it.
        root->addComponent<Game>();
    }
    engine::AudioSource* addSource(const std::string& name) {
        auto* s = w.world.createObject(name)->addComponent<engine::AudioSource>();
        // Nothing may sound by itself, or the isPlaying() checks would prove nothing.
        s->playOnAwake = false;
        return s;
    }
    /// Steps frames until game time reaches `t` seconds.
    void runUntil(double t) {
        while (engine::Time::time() + 1e-9 < t) w.frame();
    }
    const engine::Color& songColor(int i) const { return guitar->buttonsMusic[std::size_t(i)]->color(); }
    // Brings the angle into the range -180 to 180, so a tilt reported as 342 degrees reads as -18
    // and can be compared with the tremolo's angle.
    float armAngle() const {
        float z = guitar->tremolo->transform().eulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }

    // Must stay before rig, which is constructed from it: members are initialised in the order
    // they are declared.
    TouchWorld w;
    KeyRig rig;
    engine::AudioSystem* audio = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* panel = nullptr;
    GameControllerGuitar* guitar = nullptr;
    engine::AudioSource* popSource = nullptr;
};

TEST_F(GuitarTest, ButtonsPopInOneAfterAnother) {
    w.frame(); // the selector starts the guitar: every pop-in button hides at once
    const double t0 = engine::Time::time();
    EXPECT_TRUE(guitar->gameObject().activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    for (auto& b : guitar->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());

    // -1 marks a button not seen yet, so only the first frame that shows it is noted.
    std::vector<double> shownAt(3, -1.0);
    std::vector<float> peak(3, 0.0f);
    std::set<std::int64_t> popStarts;
    // One second covers the whole pop-in: the last button appears at 0.6 s and its 0.2 s punch
    // ends at 0.8 s.
    while (engine::Time::time() < t0 + 1.0) {
        w.frame();
        for (std::size_t i = 0; i < 3; ++i) {
            engine::Transform* b = guitar->gameObjectsButton[i].get();
            if (shownAt[i] < 0 && b->gameObject().activeSelf()) shownAt[i] = engine::Time::time() - t0;
            peak[i] = std::max(peak[i], b->localScale().x);
        }
        // A source reports the same start frame until it is played again, so the set holds one
        // entry per start. Negative values are left out.
        if (popSource->startFrame() >= 0) popStarts.insert(popSource->startFrame());
    }
    const double frame = 1.0 / 60.0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Expected at 0.4, 0.5 and 0.6 s. The state is sampled once per frame, so a button may be
        // seen up to one frame late.
        EXPECT_NEAR(shownAt[i], 0.4 + 0.1 * double(i), frame + 1e-6);
        // A punch of 0.2 on a scale of 1. The top may fall between two frames, hence the wider
        // tolerance.
        EXPECT_NEAR(peak[i], 1.2f, 0.02f);
        // Back at rest, with the flat z the pop-in gives every button.
        EXPECT_EQ(guitar->gameObjectsButton[i]->localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
    }
    EXPECT_EQ(popSource->clip, guitar->audioClipEnterButton);
    if (audio->hasOutput()) {
        EXPECT_EQ(popStarts.size(), 3u); // one pop-in sound per button
    }
}

TEST_F(GuitarTest, LeavingAndComingBackPopsTheButtonsInAgainAndKeepsTheSong) {
    Game* game = root->getComponent<Game>();
    // A second controller under the root gives selectGame(1) something to switch to.
    engine::GameObject* other = w.world.createObject("Main", &root->transform());
    other->addComponent<GameControllerGuitar>();
    w.frame();
    guitar->playMusic(1);
    runUntil(0.3); // mid pop-in
    game->selectGame(1);
    EXPECT_FALSE(guitar->gameObject().activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(guitar->isRoutineRunning("buttonsAnimation"));
    EXPECT_FALSE(guitar->isRoutineRunning("lightControlMusicButton"));
    EXPECT_EQ(guitar->musicActive(), 2);
    EXPECT_TRUE(guitar->audioSourceMusic->isPlaying()); // leaving does not stop the song

    game->selectGame(0);
    for (auto& b : guitar->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(guitar->musicActive(), 2);
    // The restarted pop-in shows its last button after 0.6 s, so 0.75 s is enough for all three.
    runUntil(engine::Time::time() + 0.75);
    for (auto& b : guitar->gameObjectsButton) EXPECT_TRUE(b->gameObject().activeSelf());
}

// Follows musicActive() through 1, 2 and 0: start song 0, switch to song 1, then stop it with its
// own button.
TEST_F(GuitarTest, SongButtonsStartStopAndSwitchSongs) {
    w.frame();
    engine::AudioSource* music = guitar->audioSourceMusic.get();

    guitar->playMusic(0);
    EXPECT_EQ(guitar->musicActive(), 1);
    EXPECT_EQ(music->clip, guitar->audioClipsMusic[0]);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(songColor(0), kGrey); // blinking starts grey

    guitar->playMusic(1); // another song replaces it
    EXPECT_EQ(guitar->musicActive(), 2);
    EXPECT_EQ(music->clip, guitar->audioClipsMusic[1]);
    EXPECT_EQ(songColor(0), kWhite);
    EXPECT_EQ(songColor(1), kGrey);

    guitar->playMusic(1); // the same button again stops it
    EXPECT_EQ(guitar->musicActive(), 0);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(songColor(0), kWhite);
    EXPECT_EQ(songColor(1), kWhite);
    // The blinking began at the moment of the stop, as no frame passed in between. Had it gone on,
    // 1.2 s later it would be 0.2 s into its second cycle and grey, so white shows that it ended.
    runUntil(engine::Time::time() + 1.2);
    EXPECT_EQ(songColor(1), kWhite); // the blinking stopped with it
}

TEST_F(GuitarTest, TheSongButtonBlinksOnceASecondEvenAfterTheSongEnds) {
    w.frame();
    // Swapped in before playMusic, which hands the clip to the source. At 0.2 s the song is over
    // before the first sample is taken.
    guitar->audioClipsMusic[0] = makeNote("short song", 0.2f);
    guitar->playMusic(0);
    const double t0 = engine::Time::time();
    struct Sample {
        double at;
        bool grey;
    };
    // Each sample lies in the middle of a half-second phase, a quarter second from any colour
    // change, so a frame of delay cannot alter the result.
    for (const Sample s : {Sample{0.25, true}, Sample{0.75, false}, Sample{1.25, true}, Sample{1.75, false},
                           Sample{2.25, true}}) {
        runUntil(t0 + s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(songColor(0), s.grey ? kGrey : kWhite);
    }
    EXPECT_FALSE(guitar->audioSourceMusic->isPlaying()); // ended by itself long ago
    // Nothing resets the state when a clip runs out, so the next press counts as a stop and not as
    // a restart.
    EXPECT_EQ(guitar->musicActive(), 1);
    guitar->playMusic(0); // stops the blinking and plays nothing
    EXPECT_EQ(guitar->musicActive(), 0);
    EXPECT_FALSE(guitar->audioSourceMusic->isPlaying());
    EXPECT_EQ(songColor(0), kWhite);
}

TEST_F(GuitarTest, InstrumentButtonsPlayTheirSoundAndBadIndicesAreRefused) {
    w.frame();
    guitar->playInstrument(1);
    EXPECT_EQ(guitar->audioSourceInstrument->clip, guitar->audioClipsInstrument[1]);
    EXPECT_TRUE(guitar->audioSourceInstrument->isPlaying());

    // Refused without any effect, also on the song that is playing and its blinking button.
    guitar->playMusic(0);
    // Created after the valid calls, so that it counts the refusals alone.
    engine::LogCapture log;
    guitar->playInstrument(2);
    guitar->playInstrument(-1);
    guitar->playMusic(5);
    guitar->playMusic(-1);
    guitar->playMusic(-2);
    // Two refusals from playInstrument and three from playMusic, with one error each.
    EXPECT_EQ(log.errors(), 5u);
    EXPECT_EQ(guitar->audioSourceInstrument->clip, guitar->audioClipsInstrument[1]);
    EXPECT_EQ(guitar->musicActive(), 1);
    EXPECT_TRUE(guitar->audioSourceMusic->isPlaying());
    EXPECT_TRUE(guitar->isRoutineRunning("lightControlMusicButton"));
    // No frame has passed since playMusic(0), so an undisturbed button is still in its first grey
    // half.
    EXPECT_EQ(songColor(0), kGrey);
}

TEST_F(GuitarTest, TremoloTiltsTheArmAndBendsSoundingStrings) {
    w.frame();
    engine::AudioSource* a = guitar->instrumentKeys[0]->getAudioSource();
    engine::AudioSource* b = guitar->instrumentKeys[1]->getAudioSource();
    // Only the first string sounds. The second is checked as well, because the tremolo bends
    // silent strings too.
    a->play();
    guitar->activeTremolo();
    const double t0 = engine::Time::time();
    // The bottom of the bend, where the first 0.2 s leg ends; at 0.4 s the second leg is over.
    runUntil(t0 + 0.2);
    EXPECT_NEAR(armAngle(), -18.0f, 0.01f);
    EXPECT_NEAR(a->pitch, 0.8f, 1e-4f);
    EXPECT_NEAR(b->pitch, 0.8f, 1e-4f);
    runUntil(t0 + 0.4);
    EXPECT_NEAR(armAngle(), 0.0f, 0.01f);
    EXPECT_NEAR(a->pitch, 1.0f, 1e-4f);
    EXPECT_NEAR(b->pitch, 1.0f, 1e-4f);
    EXPECT_TRUE(a->isPlaying());
}

// No string sounds here and the fixture sets no audioSourceTremolo, so this also runs the tremolo
// without any sound to play.
TEST_F(GuitarTest, TremoloAgainMidBendStillEndsAtRest) {
    w.frame();
    engine::AudioSource* a = guitar->instrumentKeys[0]->getAudioSource();
    guitar->activeTremolo();
    runUntil(engine::Time::time() + 0.1);
    // Halfway down the first leg. This is an ASSERT because the rest shows nothing unless the bend
    // is really under way.
    ASSERT_LT(a->pitch, 0.99f);
    guitar->activeTremolo();
    const double t1 = engine::Time::time();
    float lowest = 1.0f;
    // 0.7 s outlasts the 0.4 s of the second tremolo, so the last values read are those at rest.
    while (engine::Time::time() < t1 + 0.7) {
        w.frame();
        lowest = std::min(lowest, a->pitch);
    }
    EXPECT_NEAR(lowest, 0.8f, 1e-3f);
    // Had the second call taken the bent pitch as its starting point, the string would end below
    // 0.99 and not at 1.
    EXPECT_NEAR(a->pitch, 1.0f, 1e-4f);
    EXPECT_NEAR(armAngle(), 0.0f, 0.01f);
}

} // namespace
