/*
 * Runs the start-up components on a simulated clock and checks what they show and when the scene
 * changes. The builders given to sceneList run when their scene is loaded and hand components out
 * through captured pointers. Those pointers are therefore usable only after the load and while
 * that scene lives. A change asked for in one frame is seen from the next, so expected times often
 * carry an extra dt.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/label.h"
#include "engine/core/transform.h"
#include "src/scenes/intro_bounce.h"
#include "src/scenes/startup_scenes.h"
#include "support/scene_world.h"

namespace {

class StartupTest : public testing_support::SceneWorld {
protected:
    /// Steps until the active scene is no longer `name`; the game time of the change.
    double timeOfChangeFrom(const std::string& name, double limit = 10.0) {
        while (activeScene() == name && world->timeState().time < limit) step();
        // The limit ends the wait if the scene never changes. The time alone does not tell the two
        // cases apart, so callers also check activeScene().
        return world->timeState().time;
    }
};

TEST_F(StartupTest, IntroChangesToPositionOneAfterItsAnimation) {
    Intro* intro = nullptr;
    engine::GameObject* loading = nullptr;
    sceneList({{"intro",
                [&](engine::World& w) {
                    loading = w.createObject("Loading");
                    loading->setActive(false);
                    intro = w.createObject("Intro")->addComponent<Intro>();
                    intro->loadingSprite = loading;
                }},
               {"loading", [](engine::World&) {}}});
    world->scenes().loadScene(0);
    testing_support::TraceRecorder trace;
    step();
    // The animation is timed from this first frame and not from zero.
    const double first = world->timeState().time;
    // Called by hand here. It only has to show the loading sprite, and the moment of the scene
    // change is measured regardless of it.
    intro->showLoading();
    EXPECT_TRUE(loading->activeSelf());
    const double changed = timeOfChangeFrom("intro");
    EXPECT_EQ(activeScene(), "loading");
    // Requested in the frame at 5.9 s, shown from the next frame on.
    EXPECT_NEAR(changed - first, Intro::ANIM_DURATION + dt, 1e-6);
    ASSERT_EQ(trace.of("scene.change").size(), 1u);
    EXPECT_EQ(trace.of("scene.change")[0]["to"], "loading");
}

TEST_F(StartupTest, LoadIntroWaitsThenCyclesItsTextWhileLoading) {
    engine::Label* label = nullptr;
    sceneList({{"intro", [](engine::World&) {}},
               {"loading",
                [&](engine::World& w) {
                    engine::GameObject* o = w.createObject("Loader");
                    label = o->addComponent<engine::Label>();
                    label->text = "Hello";
                    label->setColor({1, 1, 1, 0});
                    auto* l = o->addComponent<LoadIntro>();
                    // An index into the scene list above: 2 is "logo".
                    l->scene = 2;
                    l->LoadingText = label;
                }},
               {"logo", [](engine::World&) {}}});
    // The background load is held back: the loader keeps cycling until it is ready.
    world->scenes().loadScene(1);
    step();
    run(3.9);
    EXPECT_EQ(label->text, "Hello") << "no change in the first 4 seconds";
    std::string lastText;
    while (activeScene() == "loading" && world->timeState().time < 10.0) {
        // Read before each step, because the label goes away with its scene. After the loop this
        // holds the last text shown while loading.
        lastText = label->text;
        step();
    }
    EXPECT_EQ(activeScene(), "logo") << "the loaded scene replaces the loader";
    EXPECT_NEAR(world->timeState().time - dt, 4.0 + dt, 1e-6) << "asked for at 4 s, shown at the next frame boundary";
    EXPECT_EQ(lastText, "Loading") << "the cycle had begun";
}

TEST_F(StartupTest, LoadingTextCyclesEveryFifthOfASecond) {
    engine::GameObject* o = world->createObject("Loader");
    auto* label = o->addComponent<engine::Label>();
    label->setColor({1, 1, 1, 0});
    auto* l = o->addComponent<LoadIntro>();
    l->LoadingText = label;
    // Starting the routine by hand skips the 4 s wait that comes before it in the running scene.
    l->startRoutine("LoadingAnimation", l->LoadingAnimation());
    std::vector<std::string> texts;
    // The first sample is taken before any frame has run, so the routine must set "Loading" as
    // soon as it starts. There are four texts, so the fifth sample wraps round to the first.
    for (int i = 0; i < 6; ++i) {
        texts.push_back(label->text);
        run(0.2);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading",
                                               "Loading."}));
    // The label began as transparent white. Both the alpha and the colour must have moved to reach
    // opaque black.
    EXPECT_FLOAT_EQ(label->color().a, 1.0f);
    EXPECT_FLOAT_EQ(label->color().r, 0.0f) << "opaque black after 1 s";
}

TEST_F(StartupTest, SceneLoaderPulsesItsSpriteAndLoadsAfterASecondAndAHalf) {
    engine::SpriteRenderer* sprite = nullptr;
    sceneList({{"logo",
                [&](engine::World& w) {
                    engine::GameObject* o = w.createObject("Loader");
                    sprite = o->addComponent<engine::SpriteRenderer>();
                    sprite->setColor({0.2f, 0.4f, 0.6f, 1.0f});
                    auto* l = o->addComponent<SceneLoader>();
                    l->scene = 1;
                    l->loadingText = sprite;
                }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene(0);
    step(); // t = 1/60
    run(1.0 - dt); // t = 1: opaque
    EXPECT_NEAR(sprite->color().a, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(sprite->color().b, 0.6f) << "keeps its colour";
    run(0.25); // t = 1.25
    // The alpha rises to 1 over the first second and then falls at the same rate: 1 - 0.25 = 0.75.
    EXPECT_NEAR(sprite->color().a, 0.75f, 0.02f);
    EXPECT_EQ(activeScene(), "logo");
    const double changed = timeOfChangeFrom("logo");
    EXPECT_EQ(activeScene(), "game");
    // The loader starts with the first step, so its 1.5 s end at 1.5 + dt at the earliest. The
    // upper bound leaves room for the load itself.
    EXPECT_GE(changed, 1.5 + dt);
    EXPECT_LT(changed, 1.5 + 0.5);
}

TEST_F(StartupTest, LoadersStayWhenTheirSceneIsNotInTheList) {
    auto* l = world->createObject("Loader")->addComponent<SceneLoader>();
    l->scene = 9;
    // Runs past the 1.5 s wait, so the request has been made and has failed. The loader still
    // reports loading, and the error can be read from the scene manager.
    run(2.0);
    EXPECT_TRUE(l->loading());
    EXPECT_FALSE(world->scenes().lastError().empty());
}

TEST_F(StartupTest, IntroBounceArrivesFromItsOffsetAfterItsDelayThenBobs) {
    world->beginBatch();
    engine::GameObject* o = world->createObject("drum");
    // The position and scale set here are home. Adding the offset gives the start, (2, -1 + 6, 0)
    // = (2, 5, 0), and the scale starts at 0 and grows to 1.5.
    o->transform().setLocalPosition({2, -1, 0});
    o->transform().setLocalScale({1.5f, 1.5f, 1});
    auto* b = o->addComponent<IntroBounce>();
    b->delay = 0.5f;
    b->duration = 0.5f;
    b->ease = engine::Ease::Linear;
    b->fromOffset = {0, 6, 0};
    b->fromScale = 0.0f;
    b->bobHeight = 0.2f;
    b->bobPeriod = 1.0f;
    world->endBatch();
    step();
    EXPECT_EQ(o->transform().localPosition(), glm::vec3(2, 5, 0)) << "starts at its offset";
    EXPECT_EQ(o->transform().localScale(), glm::vec3(0, 0, 0));
    run(0.45);
    EXPECT_EQ(o->transform().localPosition(), glm::vec3(2, 5, 0)) << "held during the delay";
    run(0.3);
    // About 0.77 s have passed, 0.27 s of them after the delay. That is slightly over half of the
    // move, which the tolerance of 0.25 covers.
    EXPECT_NEAR(o->transform().localPosition().y, 5.0f - 6.0f * 0.5f, 0.25f) << "half-way after half the time";
    run(0.25);
    EXPECT_NEAR(o->transform().localPosition().y, -1.0f, 0.03f) << "home, where the scene put it";
    EXPECT_EQ(o->transform().localScale(), glm::vec3(1.5f, 1.5f, 1));
    // Half of the 1 s bob period brings the drum to its highest point, -1 + 0.2 = -0.8.
    run(0.5);
    EXPECT_NEAR(o->transform().localPosition().y, -0.8f, 0.03f) << "then bobs up by its height";
    // The resting position stays at home while the bob moves the object around it.
    EXPECT_EQ(b->restingPosition(), glm::vec3(2, -1, 0));
}

} // namespace
