/*
 * Checks how a panel slides in when it becomes active and slides out on hide(), ending inactive
 * but back at its resting place so that it can enter again. The fixture builds one panel with
 * half-second moves on a 200 x 100 screen, and the tests sample its position between frames. The
 * last test puts the panel on a scaling canvas instead and resizes the screen during a slide and
 * at rest, using a panel without the animation as the reference. The screen size is global state,
 * so it is put back after use.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "src/scenes/modal_animation.h"
#include "support/scene_world.h"
#include "support/touch_world.h"

namespace {

using Dir = ModalAnimation::AnimationDirection;
using testing_support::tone;

class ModalTest : public testing_support::SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        // Small round sizes keep the off-screen positions easy to work out: a panel at x 50 that
        // enters from the left starts at 50 - 200 = -150.
        engine::Screen::setSize(200, 100);
    }
    void TearDown() override {
        engine::Screen::setSize(1920, 1080);
        SceneWorld::TearDown();
    }
    // The panel is configured completely before endBatch, and its entrance then starts without a
    // further call. The z of 7 is there to show that the animation places the panel at z 0.
    ModalAnimation* panel(Dir enter, Dir exit, float delay = 0.0f) {
        world->beginBatch();
        engine::GameObject* o = world->createObject("Panel");
        o->transform().setPosition({50, 40, 7});
        auto* m = o->addComponent<ModalAnimation>();
        m->enterDirection = enter;
        m->exitDirection = exit;
        m->enterDuration = 0.5f;
        m->exitDuration = 0.5f;
        m->enterEase = engine::Ease::Linear;
        m->exitEase = engine::Ease::Linear; // the exit ignores it
        m->delay = delay;
        m->enterSound = tone("whoosh_in", 0.3f);
        m->exitSound = tone("whoosh_out", 0.3f);
        m->onCompleteExit.addListener(engine::Callback<>([this] { ++exits; }));
        world->endBatch();
        return m;
    }
    glm::vec3 at(ModalAnimation* m) { return m->transform().position(); }
    int exits = 0;
};

// The off-screen place is one full screen size away along a single axis. From (50, 40), Top gives
// 40 + 100 = 140 and Right gives 50 + 200 = 250, while the other coordinate stays.
TEST_F(ModalTest, OffScreenPositionsPerSide) {
    struct Case {
        Dir dir;
        glm::vec2 expected;
    };
    for (Case c : {Case{Dir::Top, {50, 140}}, Case{Dir::Right, {250, 40}}, Case{Dir::Bottom, {50, -60}},
                   Case{Dir::Left, {-150, 40}}})
        EXPECT_EQ(ModalAnimation::getNewPosition({50, 40}, c.dir), c.expected) << static_cast<int>(c.dir);
}

TEST_F(ModalTest, EntersFromItsSideOnceAndRestsInPlace) {
    ModalAnimation* m = panel(Dir::Left, Dir::Top);
    step();
    EXPECT_EQ(m->restingPosition(), glm::vec2(50, 40));
    EXPECT_EQ(at(m), glm::vec3(-150, 40, 0)) << "one screen width to the left, z 0";
    run(0.25);
    // The way is 200 long, so half of it leads from -150 to -50. The tolerance covers the frame or
    // so by which the sampled time can differ.
    EXPECT_NEAR(at(m).x, -50.0f, 4.0f) << "linear: half-way after half the time";
    EXPECT_GT(at(m).x, -150.0f);
    run(0.3);
    EXPECT_EQ(at(m), glm::vec3(50, 40, 0));
    EXPECT_TRUE(m->runAgain());
    // The component has two sources of its own, and the other tests rely on their order: the enter
    // sound first, the exit sound second.
    auto sources = m->gameObject().getComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_FALSE(sources[0]->playOnAwake);
    EXPECT_FALSE(sources[1]->playOnAwake);
}

TEST_F(ModalTest, ADelayHoldsTheMoveButNotTheSound) {
    ModalAnimation* m = panel(Dir::Bottom, Dir::Bottom, 0.5f);
    step();
    auto* enter = m->gameObject().getComponents<engine::AudioSource>()[0];
    EXPECT_TRUE(enter->isPlaying()) << "the enter sound plays at once";
    // With a delay of 0.5 s and a move of 0.5 s, the samples fall at about 0.45 s (still waiting),
    // 0.75 s (about half-way) and 1.05 s (arrived).
    run(0.45);
    EXPECT_EQ(at(m), glm::vec3(50, -60, 0)) << "held during the delay";
    run(0.3);
    EXPECT_GT(at(m).y, -60.0f);
    run(0.3);
    EXPECT_EQ(at(m), glm::vec3(50, 40, 0));
}

TEST_F(ModalTest, HideLeavesWithFlashInThenRestsHiddenAndComesBack) {
    ModalAnimation* m = panel(Dir::Right, Dir::Top);
    run(0.6);
    auto* exitSound = m->gameObject().getComponents<engine::AudioSource>()[1];
    m->hide();
    EXPECT_TRUE(exitSound->isPlaying());
    run(0.25);
    // Flash in with the default settings is τ²: a quarter of the way at half the time,
    // whatever exitEase says (linear would be half-way).
    EXPECT_NEAR(at(m).y, 40.0f + 100.0f * 0.25f, 3.0f);
    run(0.3);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(at(m), glm::vec3(50, 40, 0)) << "rests in place while hidden";

    m->gameObject().setActive(true); // as OpenPanel does
    // No frame runs between activation and this check, so the panel must already be off-screen
    // when setActive returns. Otherwise it would show for a frame at its resting place.
    EXPECT_EQ(at(m), glm::vec3(250, 40, 0)) << "the entrance replays from its side";
    run(0.6);
    EXPECT_EQ(at(m), glm::vec3(50, 40, 0));
}

TEST_F(ModalTest, HideDuringTheEntranceEndsItAndLeavesFromTheRestingPlace) {
    ModalAnimation* m = panel(Dir::Left, Dir::Bottom);
    run(0.25);
    m->hide();
    EXPECT_EQ(glm::vec2(at(m)), glm::vec2(50, 40)) << "put back at its resting place first";
    // Twenty frames end before the exit does, so y is still between 40 and -60 afterwards. An
    // entrance left running would show up as a change in x.
    for (int frame = 0; frame < 20; ++frame) {
        step();
        EXPECT_EQ(at(m).x, 50.0f) << "straight down: the entrance no longer moves it sideways";
    }
    EXPECT_LT(at(m).y, 40.0f);
    EXPECT_GT(at(m).y, -60.0f);
    run(0.4);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(exits, 1);
}

// A panel laid out on a canvas that scales with the screen, beside a twin that never moves:
// the screen doubles while the panel slides in, halves while it slides out and doubles again
// while it rests; each time it rests, leaves and comes back where the new layout puts it.
TEST(ModalLayoutTest, ALaidOutPanelFollowsTheLayoutWhenTheScreenChangesSize) {
    testing_support::TouchWorld rig; // 200 x 100
    // The twin has the same rectangle but no animation, so its position is where the layout alone
    // would put the panel.
    engine::GameObject* twin = &rig.uiPanel("twin", {50, 40}, {20, 20})->gameObject();
    rig.canvas->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    rig.canvas->referenceResolution = {200, 100};
    engine::GameObject* o = &rig.uiPanel("panel", {50, 40}, {20, 20})->gameObject();
    auto* m = o->addComponent<ModalAnimation>();
    m->enterDirection = Dir::Left;
    m->exitDirection = Dir::Top;
    m->enterDuration = m->exitDuration = 0.5f;
    m->enterEase = engine::Ease::Linear;
    int exits = 0;
    m->onCompleteExit.addListener(engine::Callback<>([&] { ++exits; }));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) rig.frame();
    };
    auto home = [&] { return glm::vec2(twin->transform().position()); };
    auto at = [&] { return glm::vec2(o->transform().position()); };

    frames(15);
    EXPECT_LT(at().x, home().x - 50) << "sliding in";
    // The canvas scale goes from 1 to 2 against the 200 x 100 reference, so the resting place
    // moves from (50, 40) to (100, 80) in the middle of the slide.
    engine::Screen::setSize(400, 200);
    frames(1);
    EXPECT_EQ(home(), glm::vec2(100, 80));
    EXPECT_EQ(at(), home()) << "the entrance ends at once at the new place";
    EXPECT_TRUE(m->runAgain());

    m->hide();
    frames(15);
    EXPECT_GT(at().y, home().y) << "sliding out";
    engine::Screen::setSize(200, 100);
    frames(1);
    EXPECT_FALSE(o->activeSelf()) << "the exit ends at once, hidden";
    // An exit cut short by the resize still reports its completion, once.
    EXPECT_EQ(exits, 1);

    o->setActive(true);
    EXPECT_EQ(at(), home() - glm::vec2(200, 0)) << "comes back from one new screen to the left";
    frames(40);
    EXPECT_EQ(at(), home());

    engine::Screen::setSize(400, 200);
    frames(1);
    EXPECT_EQ(at(), home()) << "at rest the layout keeps it in place";
    m->hide();
    frames(40);
    EXPECT_FALSE(o->activeSelf());
    o->setActive(true);
    frames(40);
    EXPECT_EQ(at(), home()) << "and it comes back there after a slide out and in";
    // This test has no fixture to restore the screen size, so it does so itself.
    engine::Screen::setSize(1920, 1080);
}

} // namespace
