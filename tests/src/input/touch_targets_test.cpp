// Touch targets: a TouchGameObject pressed and released by fingers on its collider, and a
// DragGameObject that one finger drags (with and without a rigid body).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigidbody2d.h"
#include "src/input/drag_game_object.h"
#include "src/input/touch_game_object.h"
#include "src/input/touch_handler_extended.h"
#include "support/touch_world.h"

using engine::Touch;
using engine::TouchPhase;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Log = std::vector<std::string>;
using Frames = std::vector<std::vector<Touch>>;

// The phase is given by hand, not worked out from earlier frames, so a case must spell out a
// consistent sequence for each finger id.
Touch began(int id, glm::vec2 p) { return touchAt(id, p, TouchPhase::Began); }
Touch moved(int id, glm::vec2 p) { return touchAt(id, p, TouchPhase::Moved); }
Touch still(int id, glm::vec2 p) { return touchAt(id, p, TouchPhase::Stationary); }
Touch ended(int id, glm::vec2 p) { return touchAt(id, p, TouchPhase::Ended); }

// A and B stand 50 units apart and their boxes are 20 wide, so no point lies on both; onA2 is a
// small step that stays on A, and away touches neither.
constexpr glm::vec2 onA{50, 50}, onA2{53, 52}, onB{100, 50}, away{150, 50};

// Each inner list of frames holds the touches of one polled frame, and expected is the log of the
// whole run. touchFromOut is applied to A only.
struct TargetCase {
    const char* what;
    Frames frames;
    Log expected;
    bool touchFromOut = true;
    bool bRegistersFirst = false;
};

// The listeners keep a reference to log but their own copy of name, so the log must be alive
// whenever the target fires. The target registers with the dispatcher at its start in the next
// frame, not here.
TouchGameObject* addTarget(TouchWorld& w, const std::string& name, glm::vec2 at, Log& log) {
    auto* t = w.box(name, at, {20, 20})->addComponent<TouchGameObject>();
    t->onTouched.addListener([&log, name] { log.push_back(name + ".on"); });
    t->offTouched.addListener([&log, name] { log.push_back(name + ".off"); });
    return t;
}

TEST(TouchGameObjectTest, PressAndReleaseByFingers) {
    // In the two-finger case finger 1 lands while finger 0 holds A, so its own press has to come
    // from a later stationary touch; no second began is sent for it.
    const TargetCase cases[] = {
        {"tap", {{began(0, onA)}, {ended(0, onA)}}, {"A.on", "A.off"}},
        {"moving within it fires nothing more", {{began(0, onA)}, {moved(0, onA2)}, {still(0, onA2)}, {ended(0, onA2)}},
         {"A.on", "A.off"}},
        {"slides off and back on, lifts there",
         {{began(0, onA)}, {moved(0, away)}, {moved(0, onA)}, {ended(0, onA)}},
         {"A.on", "A.off", "A.on", "A.off"}},
        {"lifted anywhere releases it", {{began(0, onA)}, {ended(0, away)}}, {"A.on", "A.off"}},
        {"comes down elsewhere and slides on", {{began(0, away)}, {moved(0, onA)}, {ended(0, onA)}}, {"A.on", "A.off"}},
        {"without touchFromOut sliding on never presses", {{began(0, away)}, {moved(0, onA)}, {ended(0, onA)}}, {}, false},
        {"a second finger waits until the first lets go",
         {{began(0, onA)},
          {still(0, onA), began(1, onA2)},
          {ended(0, onA), still(1, onA2)},
          {still(1, onA2)},
          {ended(1, onA2)}},
         {"A.on", "A.off", "A.on", "A.off"}},
        {"one finger presses one target; straight onto B in the same dispatch",
         {{began(0, onA)}, {moved(0, onB)}, {ended(0, onB)}},
         {"A.on", "A.off", "B.on", "B.off"}},
        {"onto B a frame later when B registered first",
         {{began(0, onA)}, {moved(0, onB)}, {still(0, onB)}, {ended(0, onB)}},
         {"A.on", "A.off", "B.on", "B.off"}, true, true},
    };
    for (const TargetCase& k : cases) {
        TouchWorld w;
        Log log;
        TouchHandlerExtended::Init();
        TouchGameObject *a = nullptr, *b = nullptr;
        // Targets are reached in registration order. With A first, A lets the finger go before B
        // is asked, so B can take it in the same dispatch. With B first, B is asked while A still
        // holds the finger, which is why that case has an extra still frame before the lift.
        if (k.bRegistersFirst) {
            b = addTarget(w, "B", onB, log);
            w.frame(); // B starts (registers) a frame before A
        }
        a = addTarget(w, "A", onA, log);
        if (!b) b = addTarget(w, "B", onB, log);
        a->touchFromOut = k.touchFromOut;
        w.frame();
        for (const auto& f : k.frames) w.frame(f);
        // The log is compared only after the last frame, so a case fixes the order and number of
        // events, not the frame in which each one fell.
        EXPECT_EQ(log, k.expected) << k.what;
        // Each case ends with its last finger lifted, so neither target may still count as
        // pressed.
        EXPECT_TRUE(a->isOutGameObject && b->isOutGameObject) << k.what;
    }
}

// A finger lifted while the input is held (a curtain over the screen) ends its press and its
// drag once the hold is over, so the target is free and the finger id may drive another.
TEST(TouchGameObjectTest, AFingerLiftedDuringAHoldLetsGoAfterIt) {
    TouchWorld w;
    Log log;
    TouchHandlerExtended::Init();
    addTarget(w, "A", onA, log);
    auto* drag = w.box("D", onB, {20, 20})->addComponent<DragGameObject>();
    w.frame();
    w.frame({began(0, onA), began(1, onB)});
    w.frame({still(0, onA), moved(1, onB + glm::vec2(5, 0))});
    EXPECT_NEAR(drag->transform().position().x, onB.x + 5, 1e-3);
    w.input->hold();
    // Finger 0 ends here and finger 1 in the next frame, both during the hold, so neither end
    // reaches a receiver when it happens.
    w.frame({ended(0, onA), moved(1, onB + glm::vec2(10, 0))});
    w.frame({ended(1, onB + glm::vec2(10, 0))});
    EXPECT_EQ(log, Log{"A.on"}) << "nothing answers while held";
    EXPECT_TRUE(drag->isTouch());
    w.input->release();
    // No touch is passed in this frame, so the target and the drag must let go without being sent
    // an ended touch now. The drag also catches up from 105 to 110, the place where finger 1
    // lifted unseen.
    w.frame();
    EXPECT_EQ(log, (Log{"A.on", "A.off"}));
    EXPECT_FALSE(drag->isTouch());
    EXPECT_NEAR(drag->transform().position().x, onB.x + 10, 1e-3) << "let go where the finger lifted";
    // The finger comes down off A and slides on, so the press depends on id 0 no longer being held
    // by the earlier touch.
    w.frame({began(0, away)});
    w.frame({moved(0, onA)});
    EXPECT_EQ(log, (Log{"A.on", "A.off", "A.on"})) << "finger 0 is free again";
}

TEST(TouchGameObjectTest, CallbacksUiAndDestruction) {
    TouchWorld w;
    Log log;
    TouchHandlerExtended::Init();
    TouchGameObject* a = addTarget(w, "A", onA, log);
    addTarget(w, "B", onB, log);
    a->onTouchBegan(TouchEventCallback([&](int id, glm::vec2) { log.push_back("began cb " + std::to_string(id)); }));
    a->onTouchEnded(TouchEventCallback([&](int id, glm::vec2) { log.push_back("ended cb " + std::to_string(id)); }));
    w.frame();
    w.frame({began(4, onA)});
    // Id 4 with no other finger down shows that the target keeps the finger's id, not its place in
    // the touch list.
    EXPECT_EQ(a->pressingFinger(), 4);
    w.frame({ended(4, onA)});
    EXPECT_EQ(log, (Log{"A.on", "began cb 4", "A.off", "ended cb 4"}));

    // Over the UI a touch presses nothing, unless the target goes through the UI.
    log.clear();
    // The panel covers onA but not onB. The last step needs that, since B is never set to go
    // through the UI.
    w.uiPanel("panel", {30, 30}, {40, 40});
    w.frame({began(0, onA)});
    w.frame({ended(0, onA)});
    EXPECT_TRUE(log.empty());
    a->setThroughUI(true);
    w.frame({began(0, onA)});
    EXPECT_EQ(log, (Log{"A.on", "began cb 0"}));

    // Destroyed while pressed: no offTouched, and once the destruction has run (at the end
    // of the frame) the finger is free for B.
    log.clear();
    engine::destroy(&a->gameObject());
    w.frame({still(0, onA)});
    w.frame({moved(0, onB)});
    w.frame({ended(0, onB)});
    // Neither A.off nor the ended callback of A may appear, although its finger moves on and
    // lifts.
    EXPECT_EQ(log, (Log{"B.on", "B.off"}));
}

// The body is added and typed before the drag component, and dragType is set before the first
// frame, so all of it is in place when the component starts. body stays null when no body is asked
// for.
struct DragRig {
    TouchWorld w;
    DragGameObject* drag = nullptr;
    engine::Rigidbody2D* body = nullptr;
    explicit DragRig(DragGameObject::DragType type, bool withBody, engine::RigidbodyType2D bodyType = engine::RigidbodyType2D::Kinematic) {
        TouchHandlerExtended::Init();
        engine::GameObject* toy = w.box("toy", {50, 50}, {20, 20});
        if (withBody) {
            body = toy->addComponent<engine::Rigidbody2D>();
            body->bodyType = bodyType;
        }
        drag = toy->addComponent<DragGameObject>();
        drag->dragType = type;
        w.frame();
    }
    glm::vec2 at() const { return glm::vec2(drag->transform().position()); }
};

TEST(DragGameObjectTest, PivotSnapsToTheFingerDeltaKeepsTheOffset) {
    struct Case {
        DragGameObject::DragType type;
        glm::vec2 whileHeld, afterLift;
    };
    // The finger lands at (55, 52) on a toy at (50, 50). Pivot puts the toy at the finger, (80,
    // 60); Delta keeps the offset of (-5, -2), giving (75, 58).
    for (Case k : {Case{DragGameObject::DragType::Pivot, {80, 60}, {90, 60}},
                   Case{DragGameObject::DragType::Delta, {75, 58}, {85, 58}}}) {
        DragRig r(k.type, false);
        r.w.frame({began(0, {55, 52})});
        EXPECT_TRUE(r.drag->isTouch());
        r.w.frame({moved(0, {80, 60}), began(1, {48, 48})}); // a second finger on it is ignored
        EXPECT_EQ(r.at(), k.whileHeld);
        r.w.frame({still(0, {80, 60}), moved(1, {10, 10})});
        EXPECT_EQ(r.at(), k.whileHeld);
        // The lift comes at a new position, and the toy must still follow it there before the drag
        // ends: Delta goes to (90, 60) less (5, 2), which is (85, 58).
        r.w.frame({ended(0, {90, 60}), ended(1, {10, 10})});
        EXPECT_EQ(r.at(), k.afterLift);
        EXPECT_FALSE(r.drag->isTouch());
    }
}

TEST(DragGameObjectTest, ABodyMovesThroughThePhysicsStepAndReportsTheLastVelocity) {
    for (auto type : {engine::RigidbodyType2D::Kinematic, engine::RigidbodyType2D::Dynamic}) {
        DragRig r(DragGameObject::DragType::Pivot, true, type);
        std::vector<glm::vec2> reported;
        r.drag->setOnEndDragCallback(DragGameObject::OnEndDragCallback([&](glm::vec2 v) { reported.push_back(v); }));
        r.w.frame({began(0, {50, 50})});
        // One unit per frame is 60 units per second at a step of 1/60 second.
        for (int i = 1; i <= 6; ++i) r.w.frame({moved(0, {50.0f + i, 50})}); // 60 units per second
        // The lift is at the last moved position, so the reported velocity has to be that of the
        // last movement, not the zero of this frame.
        r.w.frame({ended(0, {56, 50})});
        // Two more frames let the physics step bring the body to its final position before it is
        // checked.
        r.w.frame();
        r.w.frame();
        EXPECT_NEAR(r.at().x, 56, 0.01f) << int(type);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NEAR(reported[0].x, 60, 0.5f);
        // Whatever the drag does to the body while it is held, its constraints and type must be
        // back afterwards.
        EXPECT_EQ(r.body->constraints(), engine::RigidbodyConstraints2D::None);
        EXPECT_EQ(r.body->bodyType, type);
        // A finger that stops for a held frame before lifting reports no velocity.
        r.w.frame({began(0, {56, 50})});
        // This jump of 4 units would be 240 units per second; the still frame after it is what
        // brings the report down to zero.
        r.w.frame({moved(0, {60, 50})});
        r.w.frame({still(0, {60, 50})});
        r.w.frame({ended(0, {60, 50})});
        ASSERT_EQ(reported.size(), 2u);
        EXPECT_EQ(reported[1], glm::vec2(0.0f));
    }
}

TEST(DragGameObjectTest, DragThrowGivesTheBodyTheFlickVelocity) {
    DragRig r(DragGameObject::DragType::Pivot, true, engine::RigidbodyType2D::Dynamic);
    // A maxSpeed of 0 does not limit the throw, as the full 120 is expected below. The component
    // is added after the rig's first frame, so it gets a frame of its own to start before the
    // drag.
    r.drag->gameObject().addComponent<DragThrow>()->maxSpeed = 0;
    r.w.frame();
    r.w.frame({began(0, {50, 50})});
    for (int i = 1; i <= 4; ++i) r.w.frame({moved(0, {50.0f + 2 * i, 50})}); // 120 units per second
    r.w.frame({ended(0, {58, 50})});
    EXPECT_NEAR(r.body->velocity().x, 120, 1);
    const float lifted = r.at().x;
    for (int i = 0; i < 30; ++i) r.w.frame();
    // Thirty frames are half a second, so 120 units per second would cover 60 units undamped; 40
    // leaves room for some slowing.
    EXPECT_GT(r.at().x, lifted + 40) << "it flies on";
}

} // namespace
