#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "src/game/game.h"
#include "src/game/simple_controllers.h"
#include "support/key_rig.h"

namespace {

using Log = std::vector<std::string>;

/// A controller that records its calls together with the selected index at that moment.
class RecordingController : public MinigameBaseController {
public:
    Log* log = nullptr;
    void Init() override { log->push_back(name() + ".Init@" + std::to_string(Game::game)); }
    void Restart() override {}
    void Exit() override { log->push_back(name() + ".Exit@" + std::to_string(Game::game)); }
    void start() override {}
};

class GameTest : public testing::Test {
protected:
    void SetUp() override { Game::game = -1; }
    void TearDown() override { Game::game = -1; }

    /// A Game object whose children are the given minigames ("" for a child without one).
    Game* screen(const std::vector<std::string>& children) {
        engine::GameObject* root = world.createObject("Game");
        for (const auto& c : children) {
            engine::GameObject* child = world.createObject(c.empty() ? "plain" : c, &root->transform());
            if (!c.empty()) child->addComponent<RecordingController>()->log = &log;
        }
        return root->addComponent<Game>();
    }

    engine::World world;
    Log log;
};

TEST_F(GameTest, StartsMinigameZeroAndSwitchesWithExitBeforeInit) {
    Game* g = screen({"Main", "Puzzle", "Runner"});
    world.stepFrames(1);
    EXPECT_EQ(log, Log{"Main.Init@0"}); // the first selection exits nothing
    EXPECT_EQ(Game::game, 0);

    log.clear();
    g->selectGame(0); // already selected
    EXPECT_TRUE(log.empty());

    g->selectGame(2);
    g->selectGame(1);
    EXPECT_EQ(log, (Log{"Main.Exit@2", "Runner.Init@2", "Runner.Exit@1", "Puzzle.Init@1"}));
    EXPECT_EQ(g->actualGameController()->name(), "Puzzle");
}

TEST_F(GameTest, SelectionsWithoutAControllerAreRefused) {
    Game* g = screen({"Main", ""});
    world.stepFrames(1);
    log.clear();
    engine::LogCapture capture;
    for (int bad : {1, 2, -1, 99}) g->selectGame(bad);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.errors("selectGame"), 4u);
    EXPECT_EQ(Game::game, 0);
    EXPECT_EQ(g->actualGameController()->name(), "Main");
}

TEST_F(GameTest, ASecondGameScreenInTheSameProcessStillStartsItsMinigame) {
    screen({"Main"});
    world.stepFrames(1);
    ASSERT_EQ(Game::game, 0);
    // The shared index survives, as across a scene reload; the new screen must not be blank.
    screen({"Main2"});
    world.stepFrames(1);
    EXPECT_EQ(log, (Log{"Main.Init@0", "Main2.Init@0"}));
}

TEST_F(GameTest, SimpleControllersShowAndHideTheirObjectAndPanel) {
    engine::GameObject* root = world.createObject("Game");
    engine::GameObject* mainObj = world.createObject("Main", &root->transform());
    engine::GameObject* puzzleObj = world.createObject("Puzzle", &root->transform());
    engine::GameObject* mainPanel = world.createObject("MainPanel");
    engine::GameObject* puzzlePanel = world.createObject("PuzzlePanel");
    mainObj->addComponent<GameControllerMain>()->minigamePanel = mainPanel;
    puzzleObj->addComponent<GameControllerPuzzle>()->minigamePanel = puzzlePanel;
    puzzleObj->setActive(false);
    puzzlePanel->setActive(false);
    Game* g = root->addComponent<Game>();
    world.stepFrames(1);
    EXPECT_TRUE(mainObj->activeSelf() && mainPanel->activeSelf());

    g->selectGame(Game::MINIGAME_PUZZLE);
    EXPECT_FALSE(mainObj->activeSelf());
    EXPECT_FALSE(mainPanel->activeSelf());
    EXPECT_TRUE(puzzleObj->activeSelf());
    EXPECT_TRUE(puzzlePanel->activeSelf());
}

TEST_F(GameTest, PlayAudioClipFindsTheSourceBeforeTheFirstFrame) {
    engine::GameObject* o = world.createObject("Main");
    auto* source = o->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* c = o->addComponent<GameControllerMain>();
    auto first = testing_support::makeNote("pop", 0.25f);
    auto second = testing_support::makeNote("pop2", 0.75f);
    EXPECT_FLOAT_EQ(c->playAudioClip(first), 0.25f); // no frame has run
    EXPECT_EQ(source->clip, first);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(c->playAudioClip(second), 0.75f);
    EXPECT_EQ(source->clip, second);

    engine::LogCapture capture;
    auto* lonely = world.createObject("NoSource")->addComponent<GameControllerPuzzle>();
    EXPECT_EQ(lonely->playAudioClip(first), 0.0f);
    EXPECT_EQ(capture.errors("AudioSource"), 1u);
}

// A new minigame writes Init and Exit only: Restart (also through a wired event) does
// nothing and the base's start step takes the controller's audio source.
TEST_F(GameTest, ANewControllerGetsRestartAndTheStartStepFromTheBase) {
    struct Drum : MinigameBaseController {
        int inits = 0, exits = 0;
        void Init() override { ++inits; }
        void Exit() override { ++exits; }
        engine::AudioSource* source() const { return audioSource.get(); }
    };
    engine::registerType<Drum>("TestDrumController").inherit<MinigameBaseController>();
    MinigameBaseController::registerType(); // after the controller: the order does not matter
    engine::GameObject* o = world.createObject("Drum");
    auto* source = o->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* drum = o->addComponent<Drum>();
    world.stepFrames(1);
    EXPECT_EQ(drum->source(), source);

    engine::Event restart;
    restart.addCall({o, "TestDrumController", "Restart", false, {}});
    engine::LogCapture capture;
    restart.invoke();
    EXPECT_EQ(capture.errors(), 0u);
    EXPECT_EQ(drum->inits + drum->exits, 0);
}

} // namespace
