// AnimateUI on UI elements: entrances from a screen edge, transitions that wait for play(),
// the mirror flip at each turn, and replay on re-enable.

#include <gtest/gtest.h>

#include "engine/app/services.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "src/animation/animate_ui.h"
#include "support/touch_world.h"

namespace {

// These tests check where UI animations put an element, frame by frame, both in a plain world with
// a fixed screen size and on a laid-out canvas. The helper keeps the object inactive while it adds
// and configures the animator, so activation finds the final values. A test then steps frames,
// calls play() where the animation waits for it, and compares positions, angles or scale with
// hand-worked numbers. Durations count at 60 frames a second, with a frame more for reading the
// start. The screen size is shared state outside the worlds, so a test that changes it has to put
// it back.
AnimateUI* addAnimator(engine::GameObject* o, auto&& configure) {
    o->setActive(false);
    auto* a = o->addComponent<AnimateUI>();
    configure(*a);
    o->setActive(true);
    return a;
}

// Compares the world position axis by axis, so a failure names the axis that is off.
void expectAt(const engine::GameObject* o, glm::vec3 p, float eps = 0.01f) {
    const glm::vec3 at = o->transform().position();
    EXPECT_NEAR(at.x, p.x, eps);
    EXPECT_NEAR(at.y, p.y, eps);
    EXPECT_NEAR(at.z, p.z, eps);
}

TEST(AnimateUI, AnEntranceStartsOneScreenBeyondItsEdgeAndWaitsForPlay) {
    engine::World world;
    engine::ServiceOptions services;
    // The size is fixed here because the expected positions are the resting place plus or minus
    // one screen width or height.
    services.screenWidth = 1080;
    services.screenHeight = 1920;
    engine::addDefaultServices(world, std::move(services));
    auto* o = world.createObject("panel");
    o->transform().setPosition({300, 500, 7});
    auto* a = addAnimator(o, [](AnimateUI& a) {
        a.entranceDirection = AnimateUI::EntranceDirection::Left;
        a.duration = 0.5f;
    });
    // Longer than the 30 frames of the animation, so an element still outside the screen is really
    // waiting for play().
    world.stepFrames(40);
    // 300 - 1080 = -780. The depth of 7 is gone as well: an entrance places its element at z 0.
    expectAt(o, {-780, 500, 0});
    EXPECT_EQ(a->tweener().id(), "general_ui_panel");
    a->play();
    // One frame to read the start, 30 to move and one to spare.
    world.stepFrames(32);
    expectAt(o, {300, 500, 0});

    // The other edges, sliding out.
    struct Case {
        AnimateUI::EntranceDirection edge;
        glm::vec3 end;
    } cases[] = {{AnimateUI::EntranceDirection::Top, {300, 2420, 0}},
                 {AnimateUI::EntranceDirection::Right, {1380, 500, 0}},
                 {AnimateUI::EntranceDirection::Bottom, {300, -1420, 0}}};
    for (const Case& c : cases) {
        auto* out = world.createObject("out");
        out->transform().setPosition({300, 500, 7});
        addAnimator(out, [&](AnimateUI& a) {
            a.entranceDirection = c.edge;
            a.entranceOrientation = AnimateUI::EntranceOrientation::Out;
            a.playInit = true;
            a.duration = 0.25f;
        });
        world.stepFrames(1);
        // An element that slides out begins at its resting place, so after the first frame only
        // the depth has changed.
        expectAt(out, {300, 500, 0});
        // 0.25 s is 15 frames, so the slide has ended by now.
        world.stepFrames(20);
        expectAt(out, c.end);
    }
}

TEST(AnimateUI, ATransitionPlaysItsFirstLegThenWaitsAndMirrorsAtEachTurn) {
    testing_support::TouchWorld rig;
    engine::Image* panel = rig.uiPanel("sign", {0, 20}, {40, 20});
    engine::GameObject* o = &panel->gameObject();
    auto* a = addAnimator(o, [](AnimateUI& a) {
        a.typeAnimation = AnimateUI::TypeAnimation::Transition;
        a.transitionRange = 100;
        a.duration = 1;
        a.ease = engine::Ease::Linear;
        a.repeat = true;
        a.infinite = true;
        a.loopType = engine::LoopKind::Yoyo;
        a.transitionBackEffect = true;
    });
    rig.frame(); // laid out (x relative to the canvas's centre); the first leg reads its start
    // Taken after the first frame, when the layout has placed the panel and the tween has not
    // moved it yet; everything below is measured from here.
    const float rest = o->transform().localPosition().x;
    // 60 frames in all, twice what the half-length first leg needs, so the panel has come to rest
    // at +50, half the range.
    for (int i = 0; i < 59; ++i) rig.frame();
    EXPECT_NEAR(o->transform().localPosition().x, rest + 50, 0.01);
    EXPECT_NEAR(o->transform().eulerAngles().y, 180, 0.01); // mirrored for the way back
    ASSERT_TRUE(a->tweener());
    EXPECT_FALSE(a->tweener().isPlaying()); // the main tween waits for play()
    a->play();
    // Half of the main leg: 100 * 30 / 60 = 50 back from +50, which is the resting place. The
    // tolerance of 1 is less than a frame's travel of about 1.7.
    for (int i = 0; i < 30; ++i) rig.frame();
    EXPECT_NEAR(o->transform().localPosition().x, rest, 1.0);
    // Still mirrored in mid-leg: the flip belongs to the turns, not to passing the resting place.
    EXPECT_NEAR(o->transform().eulerAngles().y, 180, 0.01);
    for (int i = 0; i < 35; ++i) rig.frame(); // the first cycle ends at -50: facing forward again
    EXPECT_NEAR(o->transform().eulerAngles().y, 0, 0.01);
    // About five frames into the way back, 5 * 100 / 60 or some 8 units from -50, so the panel is
    // near -42 and still below the limit of -40.
    EXPECT_LT(o->transform().localPosition().x, rest - 40);
}

TEST(AnimateUI, ACompletedAnimationReplaysWhenReEnabledUnlessItRepeats) {
    // The same configuration runs with and without repeat; loops and loop type are set in both,
    // yet only the repeating one uses them.
    for (bool repeat : {false, true}) {
        testing_support::TouchWorld rig;
        engine::GameObject* o = &rig.uiPanel("badge", {50, 50}, {20, 20})->gameObject();
        auto* a = addAnimator(o, [&](AnimateUI& a) {
            a.typeAnimation = AnimateUI::TypeAnimation::Scale;
            a.scale = 2;
            a.duration = 0.25f;
            a.playInit = true;
            a.repeat = repeat;
            a.loops = 2;
            a.loopType = engine::LoopKind::Yoyo;
        });
        // Enough for both: one run takes 15 frames, and the two yoyo cycles take 30.
        for (int i = 0; i < 40; ++i) rig.frame();
        EXPECT_EQ(a->runAgain(), !repeat);
        // The single run ended at 2 and the yoyo at 1. Starting both from 1 means that a scale
        // above 1.2 can come only from a replay.
        o->transform().setLocalScale(glm::vec3(1));
        o->setActive(false);
        o->setActive(true);
        // About half of the 15 frames, so a replay is caught while it is growing.
        for (int i = 0; i < 8; ++i) rig.frame();
        if (repeat)
            EXPECT_FLOAT_EQ(o->transform().localScale().x, 1) << "re-enabling restarts nothing";
        else
            EXPECT_GT(o->transform().localScale().x, 1.2f) << "replayed";
    }
}

// The screen grows to twice its size (a window resized, a phone turned) while entrances are
// under way: each element comes back to where the layout puts it on the new screen, beside a
// twin that never moved, instead of where the old screen had it.
TEST(AnimateUI, AnEntranceUnderWayWhenTheScreenChangesSizeRestsWhereTheNewLayoutPutsIt) {
    testing_support::TouchWorld rig;
    glm::vec2 rest = {10, 10};
    engine::GameObject* twin = &rig.uiPanel("twin", rest, {20, 20})->gameObject();
    rig.canvas->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    // Equal to the screen size before the change, so the canvas starts at scale 1 and goes to 2
    // when the screen doubles.
    rig.canvas->referenceResolution = {200, 100};
    // All three elements share the twin's place and size, so the twin's position is the home of
    // each on any screen.
    auto entrance = [&](const char* name, bool playInit, AnimateUI::EntranceOrientation orientation) {
        engine::GameObject* o = &rig.uiPanel(name, rest, {20, 20})->gameObject();
        return addAnimator(o, [&](AnimateUI& a) {
            a.entranceDirection = AnimateUI::EntranceDirection::Left;
            a.entranceOrientation = orientation;
            a.ease = engine::Ease::Linear;
            a.duration = 1.0f;
            a.playInit = playInit;
        });
    };
    AnimateUI* in = entrance("in", true, AnimateUI::EntranceOrientation::In);
    AnimateUI* waiting = entrance("waiting", false, AnimateUI::EntranceOrientation::In);
    AnimateUI* out = entrance("out", true, AnimateUI::EntranceOrientation::Out);
    auto x = [](const AnimateUI* a) { return a->transform().position().x; };
    for (int i = 0; i < 30; ++i) rig.frame();
    // The way in runs from 10 - 200 = -190. The tolerance of 5 takes in the frame spent reading
    // the start, worth 200 / 60 or about 3.3.
    EXPECT_NEAR(x(in), 10 - 100, 5) << "about half-way in";
    EXPECT_NEAR(x(waiting), 10 - 200, 0.01);

    engine::Screen::setSize(400, 200);
    rig.frame();
    const float home = twin->transform().position().x;
    EXPECT_FLOAT_EQ(home, 20) << "the layout doubles the twin's place";
    EXPECT_NEAR(x(in), home, 0.01) << "ends at once at its new resting place";
    // Being cut short counts as having completed: the entrance would replay on re-enable.
    EXPECT_TRUE(in->runAgain());
    EXPECT_FLOAT_EQ(in->transform().position().y, twin->transform().position().y);
    // The distance follows the new width, 20 - 400 = -380; keeping the old 200 would leave the
    // element too close to the edge.
    EXPECT_NEAR(x(waiting), home - 400, 0.01) << "waits one new screen width away";
    // Past the full second of the animation. The finished entrance must stay where it is, and the
    // one sliding out must have arrived.
    for (int i = 0; i < 70; ++i) rig.frame();
    EXPECT_NEAR(x(in), home, 0.01);
    EXPECT_NEAR(x(out), home - 400, 0.01) << "slid out by the new screen's width";
    // Played only after the change, so it covers the new distance of 400 and ends at the new home.
    waiting->play();
    for (int i = 0; i < 70; ++i) rig.frame();
    EXPECT_NEAR(x(waiting), home, 0.01);
    // The size outlives this rig, so it goes back to 200 by 100 for the tests that follow.
    engine::Screen::setSize(200, 100);
}

TEST(AnimateUI, RotationAndValuesOutsideTheirSets) {
    engine::World world;
    engine::addDefaultServices(world);
    auto* o = world.createObject("wheel");
    addAnimator(o, [](AnimateUI& a) {
        a.typeAnimation = AnimateUI::TypeAnimation::Rotation;
        a.rotationRange = 30;
        a.duration = 0.25f;
        a.playInit = true;
    });
    // Types 4 and -1 are outside the set. The element keeps even its depth of 3, which an entrance
    // would have set to 0.
    for (int bad : {4, -1}) {
        auto* b = world.createObject("bad");
        b->transform().setPosition({1, 2, 3});
        auto* a = addAnimator(b, [&](AnimateUI& a) {
            a.typeAnimation = static_cast<AnimateUI::TypeAnimation>(bad);
            a.playInit = true;
            a.duration = 0.1f;
        });
        world.stepFrames(2);
        EXPECT_FALSE(a->tweener());
        expectAt(b, {1, 2, 3});
    }
    // With the two frames of each pass above, the wheel has had 24, more than the 16 its quarter
    // of a second needs.
    world.stepFrames(20);
    EXPECT_NEAR(o->transform().eulerAngles().z, 30, 0.01);
}

} // namespace
