// What the drum kit's controller adds to the staged pop-in every minigame has: a struck
// cymbal swings, its picture and its pushed picture together, and always comes back to rest.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "src/minigames/drums/game_controller_drums.h"
#include "support/key_rig.h"

using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::TouchWorld;

namespace {

/// Signed angle about z in degrees (-180..180).
float angleOf(const engine::Transform& t) {
    const float z = t.localEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

/// A kit with one drum and one cymbal (cymbal 0), on the kit's panel.
class DrumsTest : public testing::Test {
protected:
    DrumsTest() : rig(w) {
        w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        engine::GameObject* kit = w.world.createObject("Drums");
        panel = w.world.createObject("DrumsPanel");
        w.world.beginBatch();
        kit->addComponent<engine::AudioSource>()->playOnAwake = false;
        drums = kit->addComponent<GameControllerDrums>();
        drums->minigamePanel = panel;
        drums->audioClipEnterButton = makeNote("pop", 0.05f);
        w.world.endBatch();
        drum = rig.key("snare", {40.0f, 50.0f}, &panel->transform());
        cymbal = rig.key("crash", {80.0f, 50.0f}, &panel->transform());
        drums->gameObjectsButton = {&drum->transform(), &cymbal->transform()};
        drums->cymbals = {cymbal};
    }

    engine::Transform& pushed() { return cymbal->pushImage()->transform(); }

    /// Runs `seconds`, striking the cymbal again at each of `strikes` (seconds from now),
    /// and returns the largest tip seen (degrees, clockwise positive) while checking that
    /// the pushed picture swings with the picture.
    float swingFor(double seconds, std::vector<double> strikes = {}) {
        const double t0 = engine::Time::time();
        float deepest = 0.0f;
        while (engine::Time::time() < t0 + seconds) {
            if (!strikes.empty() && engine::Time::time() - t0 >= strikes.front()) {
                drums->swingCymbal(0);
                strikes.erase(strikes.begin());
            }
            w.frame();
            EXPECT_NEAR(angleOf(pushed()), angleOf(cymbal->transform()), 1e-3f) << "at " << engine::Time::time() - t0;
            deepest = std::max(deepest, -angleOf(cymbal->transform()));
        }
        return deepest;
    }

    TouchWorld w;
    KeyRig rig;
    engine::GameObject* panel = nullptr;
    GameControllerDrums* drums = nullptr;
    InstrumentKey* drum = nullptr;
    InstrumentKey* cymbal = nullptr;
};

TEST_F(DrumsTest, AStruckCymbalTipsAndComesBackToRestHoweverOftenItIsStruck) {
    struct Case {
        const char* what;
        std::vector<double> strikesAgain; // seconds after the first strike
    };
    const Case cases[] = {
        {"once", {}},
        {"again while it tips", {0.03}},
        {"again while it rocks back", {0.2}},
        {"a roll of strikes", {0.1, 0.2, 0.3, 0.4, 0.45, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drums->swingCymbal(0);
        const double settle = GameControllerDrums::kTipSeconds + GameControllerDrums::kRockSeconds + 0.1;
        const float deepest = swingFor(c.strikesAgain.empty() ? settle : c.strikesAgain.back() + settle, c.strikesAgain);
        EXPECT_NEAR(deepest, GameControllerDrums::kSwingDegrees, 0.5f) << "it tips away from the stick";
        EXPECT_NEAR(angleOf(cymbal->transform()), 0.0f, 1e-3f) << "back at rest, never further round";
        EXPECT_NEAR(angleOf(pushed()), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(angleOf(drum->transform()), 0.0f, 1e-6f) << "only the cymbal swings";
}

TEST_F(DrumsTest, AStrikeDuringThePopInLetsTheCymbalFinishItsSwell) {
    drums->Init();
    // The cymbal's turn is the second: it starts to swell at 0.5 s and is touchable at 0.6 s.
    swingFor(0.62);
    ASSERT_GT(cymbal->transform().localScale().x, 1.0f) << "still swelling back";
    drums->swingCymbal(0);
    swingFor(1.0);
    EXPECT_FLOAT_EQ(cymbal->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(cymbal->transform().localScale().y, 1.0f);
    EXPECT_NEAR(angleOf(cymbal->transform()), 0.0f, 1e-3f);
}

TEST_F(DrumsTest, ACymbalThatIsNotThereIsLoggedAndNothingMoves) {
    engine::LogCapture log;
    for (int index : {-1, 1, 7}) drums->swingCymbal(index);
    drums->cymbals = {engine::Handle<InstrumentKey>()};
    drums->swingCymbal(0);
    swingFor(0.3);
    EXPECT_EQ(log.errors("no cymbal"), 4u);
    EXPECT_NEAR(angleOf(cymbal->transform()), 0.0f, 1e-6f);
}

} // namespace
