/*
 * Drives ChangeScene, LoadScreen and OpenPanel frame by frame in a SceneWorld, checking what a
 * press or a wait leads to. The scene change tests hand sceneList() builder functions, load the
 * first scene by name and step, after which the locals the builder filled in can be read. Those
 * raw pointers belong to the first scene, so once "game" is active the tests look at activeScene()
 * alone. OpenPanel needs no scene change and is built straight into the world.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "src/scenes/change_scene.h"
#include "src/scenes/fade_transition.h"
#include "src/scenes/load_screen.h"
#include "src/scenes/open_panel.h"
#include "support/scene_world.h"

namespace {

using testing_support::tone;

class UiScenesTest : public testing_support::SceneWorld {};

TEST_F(UiScenesTest, ChangeSceneClicksByItsButtonOnlyWhenAsked) {
    struct Case {
        // The first pair is the setup, the second what it should lead to.
        bool runOnClick, withButton;
        bool changes, hasButton;
    };
    // Only the third case ends without a button: runOnClick makes ChangeScene add a missing one,
    // while with it off an existing button stays but its press changes nothing.
    for (Case c : {Case{true, false, true, true}, Case{true, true, true, true}, Case{false, false, false, false},
                   Case{false, true, false, true}}) {
        ChangeScene* change = nullptr;
        // The cases share one world, and this builder captures the pass's `c` and `change` by
        // reference, so each pass must install a new list before loading "menu" again.
        sceneList({{"menu",
                    [&](engine::World& w) {
                        engine::GameObject* o = w.createObject("Play");
                        if (c.withButton) o->addComponent<engine::Button>();
                        change = o->addComponent<ChangeScene>();
                        change->sceneName = "game";
                        change->runOnClick = c.runOnClick;
                    }},
                   {"game", [](engine::World&) {}}});
        world->scenes().loadScene("menu");
        step();
        // Fatal, unlike the check below. The message joins both inputs: "falsetrue" is runOnClick
        // off with a button present.
        ASSERT_EQ(change->button() != nullptr, c.hasButton) << c.runOnClick << c.withButton;
        if (change->button()) change->button()->press();
        step();
        EXPECT_EQ(activeScene(), c.changes ? "game" : "menu") << c.runOnClick << c.withButton;
        if (activeScene() == "menu") {
            change->load(); // load() works whatever runOnClick says
            step();
            EXPECT_EQ(activeScene(), "game");
        }
    }
}

TEST_F(UiScenesTest, ASecondClickDuringTheCurtainPlaysTheSoundAgainButFadesOnce) {
    ChangeScene* change = nullptr;
    sceneList({{"menu",
                [&](engine::World& w) {
                    // The batch holds back creation steps until endBatch(), so the curtain is
                    // already inactive and ChangeScene's fields are set when they run.
                    w.beginBatch();
                    engine::GameObject* t = w.createObject("Curtain");
                    auto* curtain = t->addComponent<FadeTransition>();
                    curtain->fadeOutTexture = engine::Texture::solid(2, 2, 0, 0, 80);
                    t->setActive(false);
                    change = w.createObject("Play")->addComponent<ChangeScene>();
                    change->sceneName = "game";
                    change->hasFadeTransition = true;
                    change->fade = curtain;
                    change->sound = tone("tap", 0.2f);
                    w.endBatch();
                }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene("menu");
    step();
    // Installed before the first press, so the count below covers both presses.
    testing_support::TraceRecorder trace;
    change->button()->press();
    // 18 frames outlast the 0.2 s tone (12 frames) but not the fade, so the second press lands
    // with the curtain still running.
    run(0.3);
    EXPECT_FALSE(change->audio()->isPlaying()) << "the first sound has ended";
    change->button()->press();
    EXPECT_TRUE(change->audio()->isPlaying()) << "played again";
    EXPECT_EQ(trace.of("fade.begin").size(), 1u) << "the curtain is not restarted";
    run(1.2);
    EXPECT_EQ(activeScene(), "game");
}

TEST_F(UiScenesTest, LoadScreenMovesOnAfterHalfASecondThenFiresOnHide) {
    LoadScreen* screen = nullptr;
    engine::Image* child = nullptr;
    engine::Image* hiddenChild = nullptr;
    std::vector<std::string> calls;
    sceneList({{"logo",
                [&](engine::World& w) {
                    engine::GameObject* o = w.createObject("Logo");
                    o->addComponent<engine::Image>()->setColor({1.0f, 0.5f, 0.25f, 1.0f});
                    auto* change = o->addComponent<ChangeScene>();
                    change->sceneName = "game";
                    // Nothing is pressed in this test; the change has to come from the LoadScreen
                    // on the same object.
                    change->runOnClick = false;
                    change->beforeChange.addListener(engine::Callback<>([&] { calls.push_back("change"); }));
                    screen = o->addComponent<LoadScreen>();
                    screen->onHide.addListener(engine::Callback<>([&] { calls.push_back("onHide"); }));
                    child = w.createObject("Shine", &o->transform())->addComponent<engine::Image>();
                    child->setColor({0.2f, 0.4f, 0.6f, 0.9f});
                    engine::GameObject* off = w.createObject("Off", &o->transform());
                    hiddenChild = off->addComponent<engine::Image>();
                    off->setActive(false);
                }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene("logo");
    step();
    EXPECT_EQ(screen->imageChilds().size(), 2u) << "the logo and its active descendants";
    // The opacity is set, not multiplied: the child's 0.9 becomes 0.25, not 0.225.
    screen->fade(0.25f);
    EXPECT_EQ(screen->gameObject().getComponent<engine::Image>()->color(), (engine::Color{1.0f, 0.5f, 0.25f, 0.25f}));
    EXPECT_EQ(child->color(), (engine::Color{0.2f, 0.4f, 0.6f, 0.25f})) << "colours kept, opacity set";
    // The inactive child was not collected, so its opacity stays at 1.
    EXPECT_FLOAT_EQ(hiddenChild->color().a, 1.0f);
    // 27 frames, or 28 with the loading step (0.47 s), stay short of half a second; the 6 frames
    // after them pass it.
    run(0.45);
    EXPECT_TRUE(calls.empty());
    run(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "onHide"})) << "the change is asked for first";
    step();
    EXPECT_EQ(activeScene(), "game");
}

TEST_F(UiScenesTest, OpenPanelShowsItsPanelAndPlaysItsSound) {
    engine::GameObject* panel = world->createObject("Panel");
    panel->setActive(false);
    auto* open = world->createObject("Open")->addComponent<OpenPanel>();
    open->panel = panel;
    open->sound = tone("pop", 0.2f);
    step();
    ASSERT_NE(open->button(), nullptr) << "a button is added when there is none";
    ASSERT_NE(open->audio(), nullptr);
    EXPECT_FALSE(open->audio()->isPlaying());
    // Hiding and showing would expose a sound that starts whenever its object becomes active.
    open->gameObject().setActive(false);
    step();
    open->gameObject().setActive(true);
    EXPECT_FALSE(open->audio()->isPlaying()) << "showing the button again is silent";
    // Panel and sound are checked with no step in between, so both must respond within the press
    // itself.
    open->button()->press();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(open->audio()->isPlaying());
}

} // namespace
