// The xylophone's and the runner's staged pop-in, the xylophone's bubbles, and the game
// screen opening on a minigame by name.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/physics/collider2d.h"
#include "src/game/game.h"
#include "src/minigames/runner/game_controller_runner.h"
#include "src/minigames/xylophone/game_controller_xylo.h"
#include "src/minigames/home/game_controller_main.h"
#include "support/key_rig.h"

using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::TouchWorld;

namespace {

// Steps a small game world frame by frame and checks when the buttons of two minigames appear and
// become touchable, when the bubbles burst, and which minigame a new screen opens on. The fixture
// installs a trace sink that stamps events with the game time; bursts() picks the bubbles out of
// that list, while watchPopIn() polls the buttons after each frame. Tests measure from the moment
// of selectGame(). What they observe can lag the schedule by a frame, hence the tolerance of
// kFrame.
constexpr double kFrame = 1.0 / 60.0;

/// A game screen with a home screen (0), the runner (1) and the xylophone (2); each of the
/// two has three buttons that are instrument keys on its panel.
class MinigamesTest : public testing::Test {
protected:
    // The order of creation matters: the children of root take the indices 0, 1 and 2 that
    // selectGame() is given, and the panels stay outside root so that they take none. The Game
    // component comes last, when the controllers and their button lists are complete.
    MinigamesTest() : rig(w) {
        w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        engine::Trace::setSink([this](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            if (event != "particles.play" && event != "minigame.collider") return;
            Record r{std::string(event), engine::Time::time(), {}, false};
            for (const auto& f : fields) {
                if (f.key == "object") r.object = std::string(std::get<std::string_view>(f.value));
                if (f.key == "enabled") r.enabled = std::get<bool>(f.value);
            }
            records.push_back(r);
        });
        root = w.world.createObject("Game");
        engine::GameObject* home = w.world.createObject("Home", &root->transform());
        engine::GameObject* runnerObject = w.world.createObject("Runner", &root->transform());
        engine::GameObject* xyloObject = w.world.createObject("Xylophone", &root->transform());
        runnerPanel = w.world.createObject("RunnerPanel");
        xyloPanel = w.world.createObject("XyloPanel");
        w.world.beginBatch();
        home->addComponent<GameControllerMain>();
        runner = runnerObject->addComponent<GameControllerRunner>();
        runner->minigamePanel = runnerPanel;
        runner->audioClipEnterButton = makeNote("pop", 0.05f);
        xylo = xyloObject->addComponent<GameControllerXylo>();
        xylo->minigamePanel = xyloPanel;
        xylo->audioClipEnterButton = runner->audioClipEnterButton;
        xylo->audioClipBurstBubbles = makeNote("bubbles", 0.3f);
        xylo->particleSystemBubbles = w.world.createObject("Bubbles", &xyloObject->transform())
                                          ->addComponent<engine::ParticleSystem>();
        for (auto* o : {runnerObject, xyloObject}) o->addComponent<engine::AudioSource>()->playOnAwake = false;
        w.world.endBatch();
        // The push order sets the turn in the pop-in. Pads and bars share x = 30, 50, 70 but lie
        // at y = 20 and y = 70, so a touch on bar1 at (50, 70) does not aim at pad1.
        for (int i = 0; i < 3; ++i) {
            const float x = 30.0f + 20.0f * float(i);
            runner->gameObjectsButton.push_back(
                &rig.key("pad" + std::to_string(i), {x, 20.0f}, &runnerPanel->transform())->transform());
            xylo->gameObjectsButton.push_back(
                &rig.key("bar" + std::to_string(i), {x, 70.0f}, &xyloPanel->transform())->transform());
        }
        game = root->addComponent<Game>();
    }
    ~MinigamesTest() override {
        // The sink holds this, so it has to go before records is destroyed, or a later event would
        // write to a dead list.
        engine::Trace::setSink({});
    }

    struct Record {
        std::string event;
        double t;
        std::string object;
        bool enabled;
    };
    std::vector<double> bursts() const {
        std::vector<double> out;
        for (const auto& r : records)
            if (r.event == "particles.play" && r.object == "Bubbles") out.push_back(r.t);
        return out;
    }
    void runFor(double seconds) {
        // The slack of 1e-9 in the loop absorbs rounding in the summed frame times, which could
        // otherwise cost an extra frame. A span that is no whole number of frames is rounded up:
        // 0.41 s is 24.6 frames, so 25 run.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() + 1e-9 < end) w.frame();
    }

    /// What each button of `buttons` went through from `t0` for one second of pop-in.
    struct Seen {
        // The starting values are ones the checks reject: a button that never shows keeps -1 for
        // its times and scale and true for its collider, and so fails instead of passing
        // unnoticed.
        double activeAt = -1, colliderOnAt = -1;
        float scaleWhenActive = -1, peak = 0;
        bool colliderOnWhenActive = true;
    };
    std::vector<Seen> watchPopIn(const std::vector<engine::Handle<engine::Transform>>& buttons, double t0) {
        std::vector<Seen> seen(buttons.size());
        while (engine::Time::time() < t0 + 1.0) {
            w.frame();
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                engine::Transform* b = buttons[i].get();
                auto* collider = b->gameObject().getComponent<engine::Collider2D>();
                if (seen[i].activeAt < 0 && b->gameObject().activeSelf()) {
                    seen[i].activeAt = engine::Time::time() - t0;
                    seen[i].scaleWhenActive = b->localScale().x;
                    seen[i].colliderOnWhenActive = collider->enabled();
                }
                // Counted only once the button has been seen active, so a collider left on while
                // its button is hidden does not pass for the moment it became touchable.
                if (seen[i].activeAt >= 0 && seen[i].colliderOnAt < 0 && collider->enabled())
                    seen[i].colliderOnAt = engine::Time::time() - t0;
                seen[i].peak = std::max(seen[i].peak, b->localScale().x);
            }
        }
        return seen;
    }

    TouchWorld w;
    KeyRig rig;
    engine::GameObject* root = nullptr;
    engine::GameObject* runnerPanel = nullptr;
    engine::GameObject* xyloPanel = nullptr;
    Game* game = nullptr;
    GameControllerRunner* runner = nullptr;
    GameControllerXylo* xylo = nullptr;
    std::vector<Record> records;
};

TEST_F(MinigamesTest, PopInOfTheRunnerAndTheXylophone) {
    // The xylophone: every bar appears at 0.4 s at scale 0 with its collider off; the runner:
    // each button appears at its turn from the scale it was hidden with. In both a button
    // is touchable 0.1 s after its turn began.
    struct Case {
        int index;
        const char* name;
        bool allAtOnce;
        float hiddenScale;
    };
    for (const Case c : {Case{1, "runner", false, 1.0f}, Case{2, "xylophone", true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        w.frame();
        game->selectGame(c.index);
        auto& buttons = c.index == 1 ? runner->gameObjectsButton : xylo->gameObjectsButton;
        for (auto& b : buttons) EXPECT_FALSE(b->gameObject().activeSelf());
        const auto seen = watchPopIn(buttons, engine::Time::time());
        for (std::size_t k = 0; k < seen.size(); ++k) {
            SCOPED_TRACE(k);
            const double turn = 0.4 + 0.1 * double(k);
            EXPECT_NEAR(seen[k].activeAt, c.allAtOnce ? 0.4 : turn, kFrame + 1e-6);
            EXPECT_NEAR(seen[k].scaleWhenActive, c.hiddenScale, 0.05f);
            EXPECT_FALSE(seen[k].colliderOnWhenActive);
            EXPECT_NEAR(seen[k].colliderOnAt, turn + 0.1, kFrame + 1e-6);
            EXPECT_NEAR(seen[k].peak, 1.2f, 0.02f);
            EXPECT_EQ(buttons[k]->localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
        }
        game->selectGame(0);
    }
    // The records of both cases are still there. The xylophone was watched for about 1 s, which
    // has room for the burst at 0.7 s but not for the next one, at least 4 s later.
    EXPECT_TRUE(bursts().size() == 1) << "only the xylophone blows bubbles, once before it was left";
}

TEST_F(MinigamesTest, BubblesBurstRightAfterThePopInThenEveryFourToSevenWholeSeconds) {
    std::set<long> intervals;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        engine::Random::seed(seed);
        records.clear();
        w.frame();
        game->selectGame(2);
        const double t0 = engine::Time::time();
        runFor(60.0);
        const auto b = bursts();
        // After the first burst 59.3 s remain, and even gaps of 7 s fit in eight times, which
        // would make nine bursts; the bound of eight leaves one to spare.
        ASSERT_GE(b.size(), 8u);
        // Three bars: the last one's turn is at 0.6 s, its collider and the first burst 0.1 s later.
        EXPECT_NEAR(b[0] - t0, 0.7, kFrame + 1e-6);
        for (std::size_t i = 1; i < b.size(); ++i) {
            const double gap = b[i] - b[i - 1];
            EXPECT_NEAR(gap, std::round(gap), kFrame + 1e-6);
            EXPECT_GE(std::lround(gap), 4);
            EXPECT_LE(std::lround(gap), 7);
            intervals.insert(std::lround(gap));
        }
        game->selectGame(0);
    }
    // Gathered over all three seeds, at least seven gaps each, so both ends of the range have to
    // turn up as well as the values between.
    EXPECT_EQ(intervals, (std::set<long>{4, 5, 6, 7}));
}

TEST_F(MinigamesTest, LeavingTheXylophoneStopsTheBubblesAndComingBackStartsAllOver) {
    w.frame();
    game->selectGame(2);
    runFor(0.5); // mid pop-in: bar 0 is in, bars 1 and 2 still at scale 0
    game->selectGame(0);
    EXPECT_FALSE(xylo->gameObject().activeSelf());
    EXPECT_FALSE(xyloPanel->activeSelf());
    EXPECT_FALSE(xylo->isRoutineRunning("buttonsAnimation"));
    // The first burst was due 0.2 s after leaving, so 2 s would show a routine that had lived on.
    runFor(2.0);
    EXPECT_TRUE(bursts().empty());

    game->selectGame(2);
    const double back = engine::Time::time();
    for (auto& b : xylo->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());
    runFor(0.41);
    for (auto& b : xylo->gameObjectsButton) {
        EXPECT_TRUE(b->gameObject().activeSelf());
        // Bar 0 has only just begun to grow and the others are still at 0; a bar 0 left at its
        // size from the first visit would fail here.
        EXPECT_LT(b->localScale().x, 0.5f);
    }
    runFor(1.0);
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_NEAR(bursts()[0] - back, 0.7, kFrame + 1e-6);

    // Left while bubbling: no more bursts.
    game->selectGame(0);
    EXPECT_FALSE(xylo->isRoutineRunning("activeBubbles"));
    // Longer than the longest gap of 7 s, so a surviving routine would have burst at least once.
    runFor(10.0);
    EXPECT_EQ(bursts().size(), 1u);
}

TEST_F(MinigamesTest, ABarTouchedBeforeItsColliderIsOnDoesNotSound) {
    w.frame();
    game->selectGame(2);
    const glm::vec2 bar1 = glm::vec2(xylo->gameObjectsButton[1]->position());
    // Bar 1's turn begins at 0.5 s; its collider comes on at 0.6 s.
    runFor(0.52);
    // runFor() stops after 32 frames, at about 0.533 s, so both touch frames pass before 0.6 s:
    // the bar is active but not yet touchable.
    w.frame({testing_support::touchAt(1, bar1, engine::TouchPhase::Began)});
    w.frame({testing_support::touchAt(1, bar1, engine::TouchPhase::Ended)});
    EXPECT_TRUE(rig.presses.empty());
    runFor(0.2);
    w.frame({testing_support::touchAt(2, bar1, engine::TouchPhase::Began)});
    w.frame({testing_support::touchAt(2, bar1, engine::TouchPhase::Ended)});
    EXPECT_EQ(rig.presses, std::vector<std::string>{"bar1"});
}

TEST_F(MinigamesTest, TheScreenOpensOnTheMinigameNamedWithoutCase) {
    struct Case {
        const char* name;
        int expected;
    };
    for (const Case c : {Case{"XYLOPHONE", 2}, Case{"runner", 1}, Case{"", 0}, Case{"kazoo", 0}}) {
        SCOPED_TRACE(c.name);
        // Game::game is static and may still hold the index of the fixture's screen or of the
        // previous case. With -1 in it, the 0 expected for kazoo must come from the screen that
        // opens here.
        Game::game = -1;
        Game::startMinigame = c.name;
        engine::GameObject* screen = w.world.createObject(std::string("Screen_") + c.name);
        // All three children get the same controller class, so the class cannot tell them apart,
        // and XYLOPHONE has to find child 2 by its object name.
        for (const char* child : {"Home", "Runner", "Xylophone"})
            w.world.createObject(child, &screen->transform())->addComponent<GameControllerMain>();
        Game* g = screen->addComponent<Game>();
        w.frame();
        EXPECT_EQ(Game::game, c.expected);
        EXPECT_EQ(g->actualGameController()->name(), g->transform().getChild(c.expected)->gameObject().name());
        w.world.destroy(screen);
        w.frame();
    }
}

} // namespace
