/*
 * Checks how Game runs one child minigame at a time, with the child's position as its index and
 * the running index in the static Game::game. The first frame opens the starting minigame, and
 * later switches call the old controller's Exit and then the new one's Init. Recording controllers
 * write these calls to a log owned by the fixture, so the tests compare exact sequences. The
 * second fixture adds a curtain and an input system: a switch then waits for the curtain to close
 * and holds the input until it is open again. Game's statics outlive a world, so some tests set or
 * reset them explicitly.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/texture.h"
#include "src/game/game.h"
#include "src/minigames/home/game_controller_main.h"
#include "src/minigames/puzzle/game_controller_puzzle.h"
#include "src/scenes/fade_transition.h"
#include "src/singletons.h"
#include "support/key_rig.h"

namespace {

using Log = std::vector<std::string>;

/// A controller that records its calls together with the selected index at that moment.
class RecordingController : public MinigameBaseController {
public:
    // Borrowed from the fixture and used unchecked, so it must be set before a frame or a
    // selection can call Init or Exit.
    Log* log = nullptr;
    // The entry has the form "Main.Init@0". The index is read during the call, which shows whether
    // Game changes it before or after calling the controller.
    void Init() override { log->push_back(name() + ".Init@" + std::to_string(Game::game)); }
    void Restart() override {}
    void Exit() override { log->push_back(name() + ".Exit@" + std::to_string(Game::game)); }
    void start() override {}
};

class GameTest : public testing::Test {
protected:
    /// A Game object whose children are the given minigames ("" for a child without one).
    Game* screen(const std::vector<std::string>& children) {
        // Children are made in list order because their position is their minigame index. Game is
        // added last, when the controllers exist and have their log.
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
    // The starting minigame is opened by the first frame, not while Game is being added.
    world.stepFrames(1);
    EXPECT_EQ(log, Log{"Main.Init@0"}); // the first selection exits nothing
    EXPECT_EQ(Game::game, 0);

    log.clear();
    g->selectGame(0); // already selected
    EXPECT_TRUE(log.empty());

    g->selectGame(2);
    g->selectGame(1);
    // Both entries of a switch carry the new index: Game::game changes before the old controller's
    // Exit runs, so an Exit that reads it sees its successor. The order is Exit, then Init.
    EXPECT_EQ(log, (Log{"Main.Exit@2", "Runner.Init@2", "Runner.Exit@1", "Puzzle.Init@1"}));
    EXPECT_EQ(g->actualGameController()->name(), "Puzzle");
}

TEST_F(GameTest, SelectionsWithoutAControllerAreRefused) {
    Game* g = screen({"Main", ""});
    world.stepFrames(1);
    log.clear();
    engine::LogCapture capture;
    // Index 1 is a child without a controller, 2 is just past the end, and -1 and 99 are far
    // outside. Each must log one error and leave the running minigame untouched, with no Exit.
    for (int bad : {1, 2, -1, 99}) g->selectGame(bad);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.errors("selectGame"), 4u);
    EXPECT_EQ(Game::game, 0);
    EXPECT_EQ(g->actualGameController()->name(), "Main");
}

TEST_F(GameTest, ASecondGameScreenInTheSameProcessStillStartsItsMinigame) {
    screen({"Main"});
    world.stepFrames(1);
    // The second screen is going to select the index that is already current. The early return for
    // a minigame already selected must not apply to a screen that has not started one, or Main2
    // would never get its Init.
    ASSERT_EQ(Game::game, 0);
    // The shared index survives, as across a scene reload; the new screen must not be blank.
    screen({"Main2"});
    world.stepFrames(1);
    EXPECT_EQ(log, (Log{"Main.Init@0", "Main2.Init@0"}));
}

TEST_F(GameTest, TheScreenOpensOnTheMinigameNamedWithoutCase) {
    struct Case {
        const char* name;
        int expected;
    };
    // The first two names differ from the child's name in case only. An empty name and one that
    // matches no child both fall back to index 0.
    for (const Case c : {Case{"XYLOPHONE", 2}, Case{"runner", 1}, Case{"", 0}, Case{"kazoo", 0}}) {
        SCOPED_TRACE(c.name);
        // Without this the index of the previous case would carry over, since it is shared by all
        // screens of the process.
        resetSingletons(); // a new process: no minigame selected yet
        // Set before the frame that starts the screen, because the name is used only to choose the
        // opening minigame.
        Game::startMinigame = c.name;
        engine::GameObject* screen = world.createObject(std::string("Screen_") + c.name);
        for (const char* child : {"Home", "Runner", "Xylophone"})
            world.createObject(child, &screen->transform())->addComponent<GameControllerMain>();
        Game* g = screen->addComponent<Game>();
        world.stepFrames(1);
        EXPECT_EQ(Game::game, c.expected);
        EXPECT_EQ(g->actualGameController()->name(), g->transform().getChild(c.expected)->gameObject().name());
        // The old screen is removed before the next case, so that only one Game is alive at a
        // time.
        world.destroy(screen);
        world.stepFrames(1);
    }
    // The name is static as well; left set, it would choose the opening minigame of later tests.
    Game::startMinigame.clear();
}

TEST_F(GameTest, SimpleControllersShowAndHideTheirObjectAndPanel) {
    engine::GameObject* root = world.createObject("Game");
    engine::GameObject* mainObj = world.createObject("Main", &root->transform());
    engine::GameObject* puzzleObj = world.createObject("Puzzle", &root->transform());
    engine::GameObject* mainPanel = world.createObject("MainPanel");
    engine::GameObject* puzzlePanel = world.createObject("PuzzlePanel");
    mainObj->addComponent<GameControllerMain>()->minigamePanel = mainPanel;
    puzzleObj->addComponent<GameControllerPuzzle>()->minigamePanel = puzzlePanel;
    // The puzzle starts hidden, so its object and panel can only become visible through its Init.
    // That Init therefore has to work on an inactive object.
    puzzleObj->setActive(false);
    puzzlePanel->setActive(false);
    Game* g = root->addComponent<Game>();
    world.stepFrames(1);
    EXPECT_TRUE(mainObj->activeSelf() && mainPanel->activeSelf());

    // One selection covers both halves: Main's Exit hides its object and panel, and Puzzle's Init
    // shows its own.
    g->selectGame(Game::MINIGAME_PUZZLE);
    EXPECT_FALSE(mainObj->activeSelf());
    EXPECT_FALSE(mainPanel->activeSelf());
    EXPECT_TRUE(puzzleObj->activeSelf());
    EXPECT_TRUE(puzzlePanel->activeSelf());
}

TEST_F(GameTest, PlayAudioClipFindsTheSourceBeforeTheFirstFrame) {
    engine::GameObject* o = world.createObject("Main");
    auto* source = o->addComponent<engine::AudioSource>();
    // With automatic playback off, isPlaying below can only be true because of playAudioClip.
    source->playOnAwake = false;
    auto* c = o->addComponent<GameControllerMain>();
    auto first = testing_support::makeNote("pop", 0.25f);
    auto second = testing_support::makeNote("pop2", 0.75f);
    // The start step that normally fills audioSource has not run yet, so the call has to find the
    // component itself. It returns the clip's length in seconds.
    EXPECT_FLOAT_EQ(c->playAudioClip(first), 0.25f); // no frame has run
    EXPECT_EQ(source->clip, first);
    EXPECT_TRUE(source->isPlaying());
    // A second clip replaces the first even though that one is still playing.
    EXPECT_FLOAT_EQ(c->playAudioClip(second), 0.75f);
    EXPECT_EQ(source->clip, second);

    engine::LogCapture capture;
    // With no source to play on, the result is a length of 0 and one error, so a caller waiting
    // for the clip's length does not wait at all.
    auto* lonely = world.createObject("NoSource")->addComponent<GameControllerPuzzle>();
    EXPECT_EQ(lonely->playAudioClip(first), 0.0f);
    EXPECT_EQ(capture.errors("AudioSource"), 1u);
}

// A new minigame writes Init and Exit only: Restart (also through a wired event) does
// nothing and the base's start step takes the controller's audio source.
TEST_F(GameTest, ANewControllerGetsRestartAndTheStartStepFromTheBase) {
    // Overrides neither Restart nor start, so both come from the base. The accessor exposes the
    // protected audioSource that the base's start step fills.
    struct Drum : MinigameBaseController {
        int inits = 0, exits = 0;
        void Init() override { ++inits; }
        void Exit() override { ++exits; }
        engine::AudioSource* source() const { return audioSource.get(); }
    };
    // Only the base is named here; Restart must become callable on Drum through that inheritance.
    engine::registerType<Drum>("TestDrumController").inherit<MinigameBaseController>();
    MinigameBaseController::registerType(); // after the controller: the order does not matter
    engine::GameObject* o = world.createObject("Drum");
    auto* source = o->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* drum = o->addComponent<Drum>();
    world.stepFrames(1);
    EXPECT_EQ(drum->source(), source);

    engine::Event restart;
    // The event finds the type and the method by their strings when it is invoked. A failed lookup
    // would appear as a logged error, which is why the capture is opened first.
    restart.addCall({o, "TestDrumController", "Restart", false, {}});
    engine::LogCapture capture;
    restart.invoke();
    EXPECT_EQ(capture.errors(), 0u);
    // There is no Game in this world to call Init or Exit, so a count above zero could only come
    // from Restart.
    EXPECT_EQ(drum->inits + drum->exits, 0);
}

} // namespace

namespace {

/// A game screen on a world with input, whose minigames record their calls, and the curtain
/// its switches close and open.
class GameCurtainTest : public testing::Test {
protected:
    // The watchers are given the address of the curtain member, not its value, because the curtain
    // is created after them. The frame runs Main's opening Init, and the log is cleared so that
    // each test sees only its own switches.
    Game* screen() {
        engine::GameObject* root = w.world.createObject("Game");
        for (const char* c : {"Main", "Puzzle", "Runner"}) {
            auto* controller = w.world.createObject(c, &root->transform())->addComponent<CurtainWatcher>();
            controller->log = &log;
            controller->curtain = &curtain;
        }
        curtain = w.world.createObject("Curtain")->addComponent<FadeLocalTransition>();
        curtain->fadeSpeed = 3.0f;
        curtain->fadeOutTexture = engine::Texture::solid(2, 2, 255, 200, 100);
        Game* g = root->addComponent<Game>();
        g->curtain = curtain;
        w.frame();
        log.clear();
        return g;
    }

    /// Records each Init with the curtain's opacity at that moment.
    struct CurtainWatcher : MinigameBaseController {
        Log* log = nullptr;
        FadeLocalTransition** curtain = nullptr;
        void Init() override {
            // Without a curtain the entry reads -100, which no real opacity gives. Rounding to
            // whole percent keeps a value just short of 1 from being logged as 99.
            const float alpha = *curtain ? (*curtain)->alpha() : -1.0f;
            log->push_back(name() + ".Init alpha " + std::to_string(static_cast<int>(std::lround(alpha * 100))));
        }
        void Exit() override { log->push_back(name() + ".Exit"); }
        void start() override {}
    };

    testing_support::TouchWorld w;
    FadeLocalTransition* curtain = nullptr;
    Log log;
};

TEST_F(GameCurtainTest, TheSwitchHappensUnderTheClosedCurtainAndNothingAnswersUntilItIsOpen) {
    Game* g = screen();
    ASSERT_FALSE(curtain->gameObject().activeSelf()) << "hidden while idle";
    g->switchGame(2);
    EXPECT_TRUE(log.empty()) << "not before the curtain is closed";
    EXPECT_TRUE(g->switching());
    EXPECT_TRUE(w.input->held());
    int frames = 0;
    // The limit of 60 frames ends the loop if the switch never happens. The refused request is
    // repeated in each frame; had one been accepted or queued, Puzzle would appear in the log.
    while (log.empty() && frames < 60) {
        g->switchGame(1); // refused while a switch is under way
        w.frame(), ++frames;
    }
    EXPECT_EQ(log, (Log{"Main.Exit", "Runner.Init alpha 100"}));
    // At 60 frames per second, going from 0.1 to 1 takes 0.9 / 3 = 0.3 s, which is 18 frames; one
    // more performs the switch.
    EXPECT_EQ(frames, 19) << "18 GUI passes from 0.1 to 1 at 3 per second, switched in the next frame's update";
    EXPECT_TRUE(w.input->held()) << "still held while it opens";
    while (g->switching() && frames < 120) w.frame(), ++frames;
    EXPECT_FALSE(w.input->held());
    EXPECT_FALSE(curtain->gameObject().activeSelf());
    EXPECT_EQ(Game::game, 2);

    // Without a curtain, or to the running minigame, or to none: as selectGame.
    log.clear();
    // Minigame 2 is already running, so no curtain starts. The log is not checked until after the
    // next switch, where an extra Exit or Init from this call would show.
    g->switchGame(2);
    EXPECT_FALSE(g->switching());
    g->curtain = {};
    g->switchGame(0);
    // No frame was stepped, so without a curtain the switch completes inside the call. The watcher
    // still reads the fixture's curtain, which is idle at opacity 0.
    EXPECT_EQ(log, (Log{"Runner.Exit", "Main.Init alpha 0"}));
    engine::LogCapture capture;
    g->curtain = curtain;
    // An index without a minigame is refused before the curtain starts, so the screen does not
    // close and reopen for nothing.
    g->switchGame(7);
    EXPECT_FALSE(g->switching());
    EXPECT_EQ(capture.errors("selectGame"), 1u);
}

TEST_F(GameCurtainTest, ACurtainThatCannotRunOrAGameGoneMidSwitchNeverLeavesTheInputHeld) {
    Game* g = screen();
    engine::GameObject* hidden = w.world.createObject("Hidden");
    hidden->setActive(false);
    // Under an inactive parent the curtain cannot become active and would never finish closing.
    // Waiting for it would hold the input for good, so Game must notice, log one error and switch
    // directly.
    curtain->transform().setParent(&hidden->transform());
    {
        engine::LogCapture capture;
        g->switchGame(1);
        EXPECT_EQ(capture.errors("curtain"), 1u);
    }
    EXPECT_EQ(log, (Log{"Main.Exit", "Puzzle.Init alpha 0"})) << "switched at once, without it";
    EXPECT_FALSE(w.input->held());

    curtain->transform().setParent(nullptr);
    w.frame(), w.frame();
    g->switchGame(0);
    ASSERT_TRUE(w.input->held());
    // Game is the one that would release the input once the curtain is open. Destroyed in the
    // middle of a switch, it has to give the hold back as it goes.
    w.world.destroy(&g->gameObject());
    w.frame();
    EXPECT_FALSE(w.input->held());
}

} // namespace
