// Touch widgets: TouchButtonExtend on a UI element and on a collider, TGOScaleAnimation's
// punch, and ButtonWorld's styles, delayed action and shared press lock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "src/input/touch_handler_extended.h"
#include "src/input/touch_widgets.h"
#include "support/touch_world.h"

using engine::TouchPhase;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Log = std::vector<std::string>;

// These tests drive touch widgets frame by frame with one touch of id 0 and compare what their
// listeners wrote to a log of strings. Each test builds a TouchWorld and its widgets, usually runs
// an idle frame, then feeds Began, Moved, Stationary and Ended frames through frameWith. Plain
// buttons are wired up by listen, while the ButtonWorld tests use a fixture that owns the world,
// the log and two sprites. ButtonWorld's lock is read through the class itself, so one flag covers
// every button in the world.
void frameWith(TouchWorld& w, TouchPhase phase, glm::vec2 p) { w.frame({touchAt(0, p, phase)}); }

// The listeners hold the log by reference, so it has to be alive whenever the button can still
// fire. Returning the same pointer lets a test wrap addComponent and keep the typed button in one
// expression.
TouchButtonExtend* listen(TouchButtonExtend* b, Log& log) {
    b->onPressBegan.addListener([&log] { log.push_back("began"); });
    b->onPressed.addListener([&log] { log.push_back("pressed"); });
    b->onPressEnded.addListener([&log] { log.push_back("ended"); });
    return b;
}

TEST(TouchButtonExtendTest, OnTheUiLeavingEndsThePressAndComingBackDoesNotPressAgain) {
    TouchWorld w;
    Log log;
    engine::Image* panel = w.uiPanel("panel", {0, 0}, {50, 50});
    auto* b = listen(panel->gameObject().addComponent<TouchButtonExtend>(), log);
    w.frame();
    frameWith(w, TouchPhase::Began, {20, 20});
    frameWith(w, TouchPhase::Stationary, {20, 20});
    // At x = 120 the touch is far outside the 50 wide panel. The expected list has one "began" and
    // one "ended", so neither the return to (20, 20) nor the later lift may add a second one.
    frameWith(w, TouchPhase::Moved, {120, 20}); // leaves the element
    frameWith(w, TouchPhase::Moved, {20, 20});  // and comes back
    frameWith(w, TouchPhase::Ended, {20, 20});
    EXPECT_EQ(log, (Log{"began", "pressed", "pressed", "ended"}));
    EXPECT_FALSE(b->pressed);
}

TEST(TouchButtonExtendTest, OnAColliderThePressLastsUntilTheLift) {
    TouchWorld w;
    Log log;
    auto* b = listen(w.box("pad", {100, 50}, {20, 20})->addComponent<TouchButtonExtend>(), log);
    w.frame();
    frameWith(w, TouchPhase::Began, {100, 50});
    // The touch is 80 away from the centre of a box only 20 wide. Unlike the UI case, the press
    // goes on, and "ended" belongs to the lift.
    frameWith(w, TouchPhase::Moved, {180, 50}); // off the collider: still pressed
    frameWith(w, TouchPhase::Ended, {180, 50});
    w.frame();
    EXPECT_EQ(log, (Log{"began", "pressed", "pressed", "ended"}));
    EXPECT_FALSE(b->istouching);
}

TEST(TGOScaleAnimationTest, EveryPressRestartsThePunchFromTheRestingScale) {
    TouchWorld w;
    TouchHandlerExtended::Init();
    engine::GameObject* prop = w.box("prop", {100, 50}, {20, 20});
    // A resting scale other than 1 shows whether the animation returns to the object's own scale
    // or to a fixed one.
    prop->transform().setLocalScale(glm::vec3(2.0f));
    prop->addComponent<TouchGameObject>();
    auto* anim = prop->addComponent<TGOScaleAnimation>();
    anim->scale = 3.0f;
    w.frame();
    float biggest = 0;
    // One tap is seven frames: Began, five Stationary and Ended. A new press therefore arrives
    // while the previous punch is still running, which is where a resting scale read in mid-punch
    // would creep upwards.
    for (int tap = 0; tap < 4; ++tap) { // taps every 0.1 s, faster than the 0.5 s punch
        frameWith(w, TouchPhase::Began, {100, 50});
        for (int i = 0; i < 5; ++i) {
            frameWith(w, TouchPhase::Stationary, {100, 50});
            biggest = std::max(biggest, prop->transform().localScale().x);
        }
        frameWith(w, TouchPhase::Ended, {100, 50});
    }
    // The lower bound proves that the punch left the resting 2.0. The upper bound shows that 3.0
    // is the peak itself and not a factor: 2 x 3 would give 6 and fail, as would peaks that add up
    // over the taps.
    EXPECT_GT(biggest, 2.2f);
    EXPECT_LE(biggest, 3.0f + 1e-4f);
    // No touch is down any more, so these frames only let the last punch run out before the scale
    // is compared with its resting value.
    for (int i = 0; i < 40; ++i) w.frame();
    EXPECT_NEAR(prop->transform().localScale().x, 2.0f, 1e-4f);
}

/// A skeleton of one bone with the two animations a skeleton button plays.
std::shared_ptr<engine::SkeletonData> buttonSkeleton() {
    std::string error;
    auto data = engine::SkeletonData::parse(R"({"format": 1, "bones": [{"name": "root"}], "slots": [],
        "animations": {"idle": {"bones": {}}, "button": {"bones": {}}}})",
                                            "test skeleton", error);
    // A fatal ASSERT needs a function returning void, so this helper uses EXPECT and prints the
    // parser's message; the caller gets the null data if parsing failed.
    EXPECT_TRUE(data) << error;
    return data;
}

class ButtonWorldTest : public ::testing::Test {
protected:
    engine::SkeletonAnimation* skeletonOn(ButtonWorld* b) {
        w.world.beginBatch(); // the skeleton is set before the component wakes
        auto* s = b->gameObject().addComponent<engine::SkeletonAnimation>();
        s->skeletonData = buttonSkeleton();
        w.world.endBatch();
        return s;
    }
    ButtonWorld* button(const std::string& name, glm::vec2 at, ButtonWorld::TypeButtonWorld type, float time) {
        engine::GameObject* o = w.box(name, at, {20, 20});
        auto* sr = o->addComponent<engine::SpriteRenderer>();
        sr->setSprite(normal);
        auto* b = o->addComponent<ButtonWorld>();
        b->type = type;
        b->time = time;
        b->scale = 1.5f;
        b->pressedSprite = pushed;
        // Each entry is the button's name and the frame of its action, for example "scale 3", so a
        // test can check who acted and when. The name is captured by value because the parameter
        // is gone when the listener runs.
        b->onTouched.addListener([this, name] { log.push_back(name + " " + std::to_string(w.world.timeState().frameCount)); });
        return b;
    }
    void tap(glm::vec2 p) {
        frameWith(w, TouchPhase::Began, p);
        frameWith(w, TouchPhase::Ended, p);
    }

    TouchWorld w;
    Log log;
    std::shared_ptr<engine::Sprite> normal = engine::Sprite::create(engine::Texture::solid(4, 4, 255, 0, 0));
    std::shared_ptr<engine::Sprite> pushed = engine::Sprite::create(engine::Texture::solid(4, 4, 0, 255, 0));
};

TEST_F(ButtonWorldTest, ActsAFrameAfterThePressAtTheEarliestAndSwapsItsSprite) {
    ButtonWorld* b = button("scale", {50, 50}, ButtonWorld::TypeButtonWorld::ScaleAnimation, 0.0f);
    auto* sr = b->getComponent<engine::SpriteRenderer>();
    w.frame();
    // The count is read before the press frame runs, hence the + 1. If it stands at n here, the
    // press happens in frame n + 1 and the action is expected in n + 2, even though the delay is
    // 0.
    const auto pressFrame = w.world.timeState().frameCount + 1;
    frameWith(w, TouchPhase::Began, {50, 50});
    EXPECT_TRUE(log.empty()) << "not within the press";
    EXPECT_EQ(sr->sprite(), pushed);
    frameWith(w, TouchPhase::Stationary, {50, 50});
    EXPECT_EQ(log, Log{"scale " + std::to_string(pressFrame + 1)});
    EXPECT_GT(b->transform().localScale().x, 1.0f) << "the punch runs";
    frameWith(w, TouchPhase::Ended, {50, 50});
    EXPECT_EQ(sr->sprite(), normal);
}

TEST_F(ButtonWorldTest, ASkeletonButtonLocksEveryWorldButtonUntilItsActionEnds) {
    ButtonWorld* skeleton = button("skeleton", {50, 50}, ButtonWorld::TypeButtonWorld::AnimatedSkeleton, 0.5f);
    auto* anim = skeletonOn(skeleton);
    Log played;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        // The sink sees other trace events too; only the names of started animations are kept, in
        // the order they were played.
        if (event != "skeleton.animation") return;
        for (auto& f : fields)
            if (f.key == "animation") played.emplace_back(std::get<std::string_view>(f.value));
    });
    ButtonWorld* other = button("other", {150, 50}, ButtonWorld::TypeButtonWorld::SpriteSwap, 0.0f);
    auto* otherSprite = other->getComponent<engine::SpriteRenderer>();
    w.frame();
    tap({50, 50});
    EXPECT_FALSE(ButtonWorld::corrutineFinished);
    frameWith(w, TouchPhase::Began, {150, 50}); // ignored while locked ...
    EXPECT_EQ(otherSprite->sprite(), normal);
    frameWith(w, TouchPhase::Ended, {150, 50}); // ... but its lift still shows the normal sprite
    tap({50, 50});                              // the skeleton button too
    for (int i = 0; i < 60; ++i) w.frame();     // 0.5 s + 0.2 s have passed
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    // One entry means that the presses made during the lock were dropped and not queued for later.
    ASSERT_EQ(log.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that ignores the frame number.
    EXPECT_EQ(log[0].rfind("skeleton", 0), 0u);
    engine::Trace::setSink(nullptr);
    EXPECT_EQ(played, (Log{"button", "idle"}));
    EXPECT_EQ(anim->animationName(), "idle");
    tap({150, 50});
    w.frame();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ButtonWorldTest, TheLockComesBackWhenTheSkeletonButtonGoesAwayAndUiBlocksPresses) {
    ButtonWorld* skeleton = button("skeleton", {50, 50}, ButtonWorld::TypeButtonWorld::AnimatedSkeleton, 1.0f);
    skeletonOn(skeleton);
    button("other", {150, 50}, ButtonWorld::TypeButtonWorld::None, 0.0f);
    w.frame();
    tap({50, 50});
    EXPECT_FALSE(ButtonWorld::corrutineFinished);
    // The 1.0 s action is still pending here. The lock must open in this very call, since no frame
    // runs before the next check; otherwise the other buttons would stay dead.
    skeleton->gameObject().setActive(false);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    // The panel spans 130 to 170 and 30 to 70, so it covers the other button's centre at (150,
    // 50).
    w.uiPanel("panel", {130, 30}, {40, 40});
    tap({150, 50});
    // In the first ButtonWorld test a press with a delay of 0 acted one frame later. That frame
    // has passed here as well, so the empty log means the panel stopped the press.
    w.frame();
    EXPECT_TRUE(log.empty());
}

} // namespace
