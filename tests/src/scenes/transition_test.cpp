/*
 * Checks how a scene change runs behind a curtain that fades closed, lets the change happen and
 * fades open again. ChangeScene::load starts the fade, the scene is requested once the curtain is
 * closed, and the curtain survives into the new scene, where it destroys itself when open. Other
 * tests cover a change without a curtain, a scene name that does not exist and a missing curtain
 * template. The last two drive curtains directly: one waits for forceFadeIn, the other opens by
 * itself. Scene names go through sceneList, whose builders run when a scene is loaded.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "src/scenes/change_scene.h"
#include "src/scenes/fade_transition.h"
#include "support/scene_world.h"

namespace {

using testing_support::tone;

class TransitionTest : public testing_support::SceneWorld {
protected:
    /// A curtain template (inactive, as scenes keep it) and a ChangeScene that uses it.
    ChangeScene* changer(engine::World& w, const std::string& to, bool withCurtain = true) {
        w.beginBatch();
        // Stays null when no curtain is wanted, while hasFadeTransition is still set below. That
        // pair is the missing-template case.
        FadeTransition* curtain = nullptr;
        if (withCurtain) {
            engine::GameObject* t = w.createObject("Curtain");
            t->transform().setPosition({3, 4, 0});
            curtain = t->addComponent<FadeTransition>();
            curtain->fadeOutTexture = engine::Texture::solid(4, 4, 40, 30, 90);
            t->setActive(false);
        }
        auto* c = w.createObject("Logo")->addComponent<ChangeScene>();
        c->sceneName = to;
        // With clicks off, a change starts only when a test calls load().
        c->runOnClick = false;
        c->hasFadeTransition = true;
        c->fade = curtain;
        c->sound = tone("whoosh", 0.3f);
        c->beforeChange.addListener(engine::Callback<>([this] { ++beforeChanges; }));
        w.endBatch();
        return c;
    }
    int beforeChanges = 0;
};

TEST_F(TransitionTest, ACurtainClosesChangesTheSceneOpensThereAndGoes) {
    ChangeScene* change = nullptr;
    sceneList({{"logo", [&](engine::World& w) { change = changer(w, "game"); }},
               {"game", [](engine::World& w) { w.createObject("Guitar"); }}});
    world->scenes().loadScene("logo");
    step();
    // By now the component has swapped the template for its own copy. A handle is used because it
    // turns false once the curtain is destroyed, which the end of the test checks; a raw pointer
    // would dangle.
    engine::Handle<FadeTransition> curtain = change->fade;
    ASSERT_TRUE(curtain);
    EXPECT_NE(&curtain->gameObject(), engine::GameObject::find("Curtain")) << "its own copy";
    EXPECT_EQ(curtain->transform().parent(), nullptr);
    EXPECT_EQ(curtain->transform().position(), glm::vec3(3, 4, 0));
    EXPECT_FALSE(curtain->gameObject().activeSelf()) << "hidden until the fade";

    testing_support::TraceRecorder trace;
    change->load();
    EXPECT_TRUE(curtain->gameObject().activeSelf());
    EXPECT_TRUE(change->audio()->isPlaying()) << "the sound plays as the change starts";
    EXPECT_FALSE(curtain->BeginFade()) << "a second fade is refused while one runs";
    run(0.5);
    // The fade starts at 0.01 and gains 0.8 a second, so half a second gives 0.01 + 0.4 = 0.41.
    EXPECT_NEAR(curtain->alpha(), 0.01f + 0.8f * 0.5f, 0.02f);
    EXPECT_EQ(activeScene(), "logo");

    // Closed after 1 / 0.8 s; the change follows at the next frame boundary.
    int frames = 0;
    while (activeScene() == "logo" && frames < 200) step(), ++frames;
    // From 0.41 the curtain still needs 0.59 / 0.8, about 0.74 s, to close. The cap of 200 frames
    // keeps a change that does not come from hanging the test.
    EXPECT_NEAR(frames * dt, 0.74, 0.05);
    EXPECT_EQ(beforeChanges, 1);
    ASSERT_TRUE(curtain) << "the curtain crosses into the new scene";
    EXPECT_GT(curtain->alpha(), 0.95f);
    EXPECT_EQ(curtain->fadeDir(), -1);
    ASSERT_EQ(trace.of("scene.change").size(), 1u);
    EXPECT_EQ(trace.of("scene.change")[0]["from"], "logo");
    EXPECT_EQ(trace.of("scene.change")[0]["to"], "game");
    EXPECT_EQ(trace.of("scene.change")[0]["fade"], "true");

    // Opening from 1 at 0.8 a second takes 1.25 s, so 1.3 s is just enough for the curtain to
    // finish and go.
    run(1.3);
    EXPECT_FALSE(curtain) << "fully open, it destroys itself";
    EXPECT_EQ(beforeChanges, 1);
    EXPECT_EQ(trace.of("fade.begin").size(), 1u);
    EXPECT_EQ(trace.of("fade.end").size(), 1u);
}

TEST_F(TransitionTest, LoadWithANameAndWithoutACurtain) {
    ChangeScene* change = nullptr;
    sceneList({{"menu",
                [&](engine::World& w) {
                    change = w.createObject("Menu")->addComponent<ChangeScene>();
                    change->sceneName = "game";
                    change->beforeChange.addListener(engine::Callback<>([this] { ++beforeChanges; }));
                }},
               {"game", [](engine::World&) {}},
               {"demo", [](engine::World&) {}}});
    world->scenes().loadScene("menu");
    step();
    // The name passed in replaces sceneName, so "demo" is loaded and not "game". The event fires
    // inside load(), while the scene itself changes in the next step.
    change->load("demo");
    EXPECT_EQ(change->sceneName, "demo");
    EXPECT_EQ(beforeChanges, 1) << "fired right before the request";
    step();
    EXPECT_EQ(activeScene(), "demo");
}

TEST_F(TransitionTest, ASceneNameThatNamesNoSceneIsToldOnceAndTheCurtainOpensAgain) {
    engine::LogCapture log;
    ChangeScene* change = nullptr;
    sceneList({{"logo", [&](engine::World& w) { change = changer(w, "gaem"); }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene("logo");
    step();
    engine::Handle<FadeTransition> curtain = change->fade;
    testing_support::TraceRecorder trace;
    // The second round shows that a failed change leaves everything ready for another try, and
    // that the error is logged for the first try only.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(curtain);
        change->load();
        run(1.3); // closed after 1 / 0.8 s
        EXPECT_EQ(curtain->fadeDir(), -1) << "opening again";
        // The curtain has turned round shortly before, and opening takes at most 1.25 s, so it is
        // open and hidden by the end of this wait.
        run(1.5);
        EXPECT_EQ(activeScene(), "logo");
        ASSERT_TRUE(curtain) << "it stays, for the next try";
        EXPECT_FALSE(curtain->gameObject().activeSelf()) << "open and hidden: the screen shows again";
        EXPECT_FALSE(curtain->gameObject().persistent()) << "it belongs to this scene";
    }
    EXPECT_EQ(beforeChanges, 0) << "no change was made";
    EXPECT_EQ(trace.of("fade.begin").size(), 2u);
    EXPECT_EQ(trace.of("fade.end").size(), 2u);
    EXPECT_TRUE(trace.of("scene.change").empty());
    EXPECT_EQ(log.errors("\"gaem\""), 1u) << "told once";
}

TEST_F(TransitionTest, AMissingCurtainTemplateIsReportedAndChangesNothing) {
    engine::LogCapture log;
    ChangeScene* change = nullptr;
    sceneList({{"logo", [&](engine::World& w) { change = changer(w, "game", false); }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene("logo");
    step();
    // The total and the count for this message are both one, so the missing curtain is the only
    // error logged.
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(log.errors(ChangeScene::kNoCurtain), 1u);
    ASSERT_NE(change->audio(), nullptr) << "the rest of the set-up still happens";
    change->load();
    // Longer than the 1.25 s a fade would take to close, so a change that was merely late would be
    // noticed.
    run(2.0);
    EXPECT_EQ(activeScene(), "logo");
}

TEST_F(TransitionTest, ALocalCurtainStaysClosedUntilToldToOpen) {
    // At a speed of 2 each half takes about 0.5 s, so a wait of 1 s covers it with room to spare.
    // The same callbacks serve both rounds, which shows that they stay set after a fade.
    auto* curtain = world->createObject("Local")->addComponent<FadeTransition>();
    curtain->isLocal = true;
    curtain->fadeSpeed = 2.0f;
    int closed = 0, opened = 0;
    curtain->onFadeOut(FadeOutCallback([&] { ++closed; }));
    curtain->onFadeComplete(FadeOutCallback([&] { ++opened; }));
    step();
    EXPECT_FALSE(curtain->gameObject().activeSelf());
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(curtain->BeginFade());
        run(1.0);
        EXPECT_EQ(closed, round);
        EXPECT_FLOAT_EQ(curtain->alpha(), 1.0f) << "stays closed";
        curtain->forceFadeIn();
        run(1.0);
        EXPECT_EQ(opened, round);
        EXPECT_FALSE(curtain->gameObject().activeSelf()) << "hidden again, ready for the next fade";
    }
}

// Nothing calls forceFadeIn here: the curtain turns round by itself after reporting that it is
// closed. isComplete() is true before the first fade and again when the curtain is open and
// hidden, but not in between.
TEST_F(TransitionTest, AFadeLocalTransitionOpensByItselfAndReportsEachHalf) {
    auto* curtain = world->createObject("Switch")->addComponent<FadeLocalTransition>();
    curtain->fadeSpeed = 2.0f;
    std::vector<std::string> calls;
    curtain->onFadeOut(FadeOutCallback([&] { calls.push_back("closed"); }));
    curtain->onFadeComplete(FadeOutCallback([&] { calls.push_back("opened"); }));
    step();
    EXPECT_TRUE(curtain->isComplete());
    EXPECT_FALSE(curtain->gameObject().activeSelf());
    ASSERT_TRUE(curtain->BeginFade());
    EXPECT_FLOAT_EQ(curtain->alpha(), 0.1f);
    EXPECT_FALSE(curtain->isComplete());
    // Closing goes from 0.1 to 1 at 2 a second, about 0.45 s. Stepping frame by frame stops right
    // at the callback, so the alpha of that very frame can be checked.
    int frames = 0;
    while (calls.empty() && frames < 100) step(), ++frames;
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
    EXPECT_EQ(curtain->alpha(), 1.0f) << "the frame of the callback is drawn fully closed";
    step();
    EXPECT_LT(curtain->alpha(), 1.0f) << "and it opens from the next frame on";
    EXPECT_FALSE(curtain->isComplete());
    run(0.6);
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "opened"}));
    EXPECT_TRUE(curtain->isComplete());
    EXPECT_FALSE(curtain->gameObject().activeSelf());
}

} // namespace
