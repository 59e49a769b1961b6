// The xylophone's controller: its bars all come at once at scale 0 and pop in one by one,
// each touchable 0.1 s after its turn began; then bursts of bubbles every 4 to 7 whole
// seconds, until it is left.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "src/game/game.h"
#include "src/minigames/xylophone/game_controller_xylo.h"
#include "support/key_rig.h"
#include "support/pop_in_watch.h"

using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::TouchWorld;

namespace {

// Events are seen only on frame boundaries, so times are compared to within one frame at 60 per
// second.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kXylophone = 1;

/// A game screen with a home screen (0) and the xylophone (1), whose three bars are
/// instrument keys on its panel.
class XylophoneTest : public testing::Test {
protected:
    // The rig is built on the world, so w has to stay declared before rig: members are initialised
    // in the order of their declaration.
    XylophoneTest() : rig(w) {
        w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        // Bursts are observed through the trace instead of the controller: each particles.play
        // event from the object named "Bubbles" adds the current game time. Renaming that object
        // would leave the list empty.
        engine::Trace::setSink([this](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            if (event != "particles.play") return;
            for (const auto& f : fields)
                if (f.key == "object" && std::get<std::string_view>(f.value) == "Bubbles")
                    bursts.push_back(engine::Time::time());
        });
        engine::GameObject* root = testing_support::gameScreenWithHome(w);
        engine::GameObject* xyloObject = w.world.createObject("Xylophone", &root->transform());
        panel = w.world.createObject("XyloPanel");
        w.world.beginBatch();
        xylo = xyloObject->addComponent<GameControllerXylo>();
        xylo->minigamePanel = panel;
        xylo->audioClipEnterButton = makeNote("pop", 0.05f);
        xylo->audioClipBurstBubbles = makeNote("bubbles", 0.3f);
        xylo->particleSystemBubbles =
            w.world.createObject("Bubbles", &xyloObject->transform())->addComponent<engine::ParticleSystem>();
        xyloObject->addComponent<engine::AudioSource>()->playOnAwake = false;
        w.world.endBatch();
        // Bars stand at x 30, 50 and 70, and their order in the list is the order of their turns.
        for (int i = 0; i < 3; ++i)
            xylo->gameObjectsButton.push_back(
                &rig.key("bar" + std::to_string(i), {30.0f + 20.0f * float(i), 70.0f}, &panel->transform())->transform());
        game = root->addComponent<Game>();
    }
    // The sink captures this fixture, so it must be removed before the fixture's members go away.
    ~XylophoneTest() override { engine::Trace::setSink({}); }

    void runFor(double seconds) { testing_support::runFor(w, seconds); }

    TouchWorld w;
    KeyRig rig;
    engine::GameObject* panel = nullptr;
    Game* game = nullptr;
    GameControllerXylo* xylo = nullptr;
    std::vector<double> bursts; // game time of every burst
};

TEST_F(XylophoneTest, TheBarsComeAtOnceAtScaleZeroAndPopInOneByOne) {
    w.frame();
    game->selectGame(kXylophone);
    // Selecting the game hides the bars at once, before any frame has run.
    for (auto& b : xylo->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());
    const auto seen = testing_support::watchPopIn(w, xylo->gameObjectsButton, engine::Time::time());
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        const double turn = 0.4 + 0.1 * double(k);
        // All bars share the time 0.4 s here; only their colliders follow the separate turns at
        // 0.4, 0.5 and 0.6 s.
        EXPECT_NEAR(seen[k].activeAt, 0.4, kFrame + 1e-6);
        EXPECT_NEAR(seen[k].scaleWhenActive, 0.0f, 0.05f);
        EXPECT_FALSE(seen[k].colliderOnWhenActive);
        EXPECT_NEAR(seen[k].colliderOnAt, turn + 0.1, kFrame + 1e-6);
        EXPECT_NEAR(seen[k].peak, 1.2f, 0.02f);
        EXPECT_EQ(xylo->gameObjectsButton[k]->localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
    }
    game->selectGame(0);
    EXPECT_EQ(bursts.size(), 1u) << "one burst, right after the pop-in, before it was left";
}

// Runs a minute of bubbles for each of three seeds, checks every gap by itself, and gathers the
// rounded gaps to see that each allowed length turns up.
TEST_F(XylophoneTest, BubblesBurstRightAfterThePopInThenEveryFourToSevenWholeSeconds) {
    std::set<long> intervals;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        // Seeded before the game is selected, so the whole run of waits is repeatable.
        engine::Random::seed(seed);
        bursts.clear();
        w.frame();
        game->selectGame(kXylophone);
        const double t0 = engine::Time::time();
        runFor(60.0);
        // Even with every wait at 7 s, bursts at 0.7, 7.7 and so on up to 56.7 s make nine within
        // the minute.
        ASSERT_GE(bursts.size(), 8u);
        // Three bars: the last one's turn is at 0.6 s, its collider and the first burst 0.1 s later.
        EXPECT_NEAR(bursts[0] - t0, 0.7, kFrame + 1e-6);
        for (std::size_t i = 1; i < bursts.size(); ++i) {
            const double gap = bursts[i] - bursts[i - 1];
            // A gap must lie within a frame of a whole number, which tells whole-second waits from
            // fractional ones.
            EXPECT_NEAR(gap, std::round(gap), kFrame + 1e-6);
            EXPECT_GE(std::lround(gap), 4);
            EXPECT_LE(std::lround(gap), 7);
            intervals.insert(std::lround(gap));
        }
        // Leaving stops the bubbles, so the next seed begins again with a full pop-in.
        game->selectGame(0);
    }
    // The set is gathered over all seeds; one run of about ten gaps might miss a length.
    EXPECT_EQ(intervals, (std::set<long>{4, 5, 6, 7}));
}

// Leaves twice, once during the pop-in and once while bubbling, since a different routine is
// running each time.
TEST_F(XylophoneTest, LeavingTheXylophoneStopsTheBubblesAndComingBackStartsAllOver) {
    w.frame();
    game->selectGame(kXylophone);
    runFor(0.5); // mid pop-in: bar 0 is in, bars 1 and 2 still at scale 0
    game->selectGame(0);
    EXPECT_FALSE(xylo->gameObject().activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(xylo->isRoutineRunning("buttonsAnimation"));
    // The first burst was due at 0.7 s, so two more seconds would reveal a pop-in that had carried
    // on after leaving.
    runFor(2.0);
    EXPECT_TRUE(bursts.empty());

    game->selectGame(kXylophone);
    const double back = engine::Time::time();
    for (auto& b : xylo->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());
    // Just past 0.4 s, when all bars appear: the first has barely begun to swell and the others
    // are still at 0, so all are below 0.5.
    runFor(0.41);
    for (auto& b : xylo->gameObjectsButton) {
        EXPECT_TRUE(b->gameObject().activeSelf());
        EXPECT_LT(b->localScale().x, 0.5f);
    }
    // This reaches 1.41 s after the return, between the first burst at 0.7 s and the earliest
    // possible second one at 4.7 s.
    runFor(1.0);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0] - back, 0.7, kFrame + 1e-6);

    // Left while bubbling: no more bursts.
    game->selectGame(0);
    EXPECT_FALSE(xylo->isRoutineRunning("activeBubbles"));
    // Longer than the longest wait of 7 s, so a loop still running would have burst again.
    runFor(10.0);
    EXPECT_EQ(bursts.size(), 1u);
}

// Touches the same spot twice, before and after the collider comes on, so the silence of the first
// touch cannot be blamed on a wrong position.
TEST_F(XylophoneTest, ABarTouchedBeforeItsColliderIsOnDoesNotSound) {
    w.frame();
    game->selectGame(kXylophone);
    const glm::vec2 bar1 = glm::vec2(xylo->gameObjectsButton[1]->position());
    // Bar 1's turn begins at 0.5 s; its collider comes on at 0.6 s.
    runFor(0.52);
    // About 0.54 s in, the bar is visible and swelling but not yet touchable. The finger lifts a
    // frame later, so nothing is held when the collider comes on.
    w.frame({testing_support::touchAt(1, bar1, engine::TouchPhase::Began)});
    w.frame({testing_support::touchAt(1, bar1, engine::TouchPhase::Ended)});
    EXPECT_TRUE(rig.presses.empty());
    // Moves on to about 0.75 s, past the collider's time of 0.6 s.
    runFor(0.2);
    w.frame({testing_support::touchAt(2, bar1, engine::TouchPhase::Began)});
    w.frame({testing_support::touchAt(2, bar1, engine::TouchPhase::Ended)});
    EXPECT_EQ(rig.presses, std::vector<std::string>{"bar1"});
}

} // namespace
