#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/input/touch_event.h"
#include "src/input/touch_handler.h"
#include "support/touch_world.h"

using engine::TouchPhase;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Log = std::vector<std::string>;

class TouchEventTest : public testing::Test {
protected:
    /// A box named `name` at `centre` with a TouchEvent whose events write "<label>.<event>".
    TouchEvent* button(const std::string& name, glm::vec2 centre, const std::string& label) {
        engine::GameObject* o = w.box(name, centre);
        auto* e = o->addComponent<TouchEvent>();
        auto record = [this, label](const char* what) {
            // The label is copied into the listener because it runs long after button() has
            // returned; what can stay a pointer since the callers pass string literals.
            return engine::Callback<>([this, label, what] { log.push_back(label + "." + what); });
        };
        e->onTouchBegan.addListener(record("began"));
        e->onTouchPressed.addListener(record("pressed"));
        e->onTouchEnded.addListener(record("ended"));
        e->onTouchClick.addListener(record("click"));
        return e;
    }

    TouchWorld w;
    Log log;
};

constexpr glm::vec2 onA{20, 20}, alsoOnA{22, 21}, offA{80, 20};

TEST_F(TouchEventTest, FollowsOneTouchOnItsObject) {
    struct Step {
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
        int fingerAfter;
    };
    const Case cases[] = {
        {"tap",
         {{TouchPhase::Began, onA}, {TouchPhase::Ended, onA}},
         {"A.began", "A.ended", "A.click"},
         -1},
        {"hold",
         {{TouchPhase::Began, onA}, {TouchPhase::Stationary, onA}, {TouchPhase::Moved, alsoOnA},
          {TouchPhase::Ended, alsoOnA}},
         {"A.began", "A.pressed", "A.pressed", "A.ended", "A.click"},
         -1},
        {"slide off",
         {{TouchPhase::Began, onA}, {TouchPhase::Moved, offA}, {TouchPhase::Ended, offA}},
         {"A.began", "A.ended"},
         -1},
        {"began elsewhere",
         {{TouchPhase::Began, offA}, {TouchPhase::Moved, onA}, {TouchPhase::Ended, onA}},
         {},
         -1},
        // Lifted off the object in the frame it left: the finger is gone, the touch ends
        // without a click...
        {"lift off the object",
         {{TouchPhase::Began, onA}, {TouchPhase::Ended, offA}},
         {"A.began", "A.ended"},
         -1},
        // ... and the next touch on the object is a touch of its own.
        {"lift off the object, next touch on it",
         {{TouchPhase::Began, onA}, {TouchPhase::Ended, offA}, {TouchPhase::Began, onA},
          {TouchPhase::Ended, onA}},
         {"A.began", "A.ended", "A.began", "A.ended", "A.click"},
         -1},
    };
    TouchEvent* a = button("A", {20, 20}, "A");
    w.frame(); // subscribes before its first frame
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        a->fingerId = -1;
        for (const auto& s : c.steps) w.frame({touchAt(0, s.at, s.phase)});
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(a->fingerId, c.fingerAfter);
    }
}

// With several fingers (the shared dispatcher set to multitouch), the tracked finger's own
// lift ends the touch wherever it lifts; another finger's lift changes nothing.
TEST_F(TouchEventTest, AnyFingerItTracksEndsItWhereverItLifts) {
    button("A", {20, 20}, "A");
    w.frame();
    TouchHandler::instance->multitouch = true;
    w.frame({touchAt(1, onA, TouchPhase::Began)});
    w.frame({touchAt(1, offA, TouchPhase::Ended)}); // slid off and lifted in one frame
    EXPECT_EQ(log, (Log{"A.began", "A.ended"}));
    log.clear();
    for (int tap = 0; tap < 3; ++tap) {
        w.frame({touchAt(0, onA, TouchPhase::Began), touchAt(2, offA, TouchPhase::Began)});
        w.frame({touchAt(0, onA, TouchPhase::Stationary), touchAt(2, offA, TouchPhase::Ended)});
        w.frame({touchAt(0, onA, TouchPhase::Ended)});
    }
    EXPECT_EQ(log, (Log{"A.began", "A.pressed", "A.ended", "A.click", "A.began", "A.pressed", "A.ended", "A.click",
                        "A.began", "A.pressed", "A.ended", "A.click"}));
}

TEST_F(TouchEventTest, ObjectsSharingANameReactTogether) {
    button("Twin", {20, 20}, "left");
    button("Twin", {80, 20}, "right");
    button("Other", {150, 20}, "other");
    w.frame();
    w.frame({touchAt(0, {80, 20}, TouchPhase::Began)});
    w.frame({touchAt(0, {80, 20}, TouchPhase::Ended)});
    // The touch at (80, 20) lies only on the right box, but the left one reacts too because the
    // match is by object name. Each object fires its ended and click before the next object is
    // called, so the two pairs do not interleave.
    EXPECT_EQ(log, (Log{"left.began", "right.began", "left.ended", "left.click", "right.ended", "right.click"}));
}

TEST_F(TouchEventTest, UsesTheSharedDispatcherAndLeavesItOnDestruction) {
    TouchEvent* a = button("A", {20, 20}, "A");
    w.frame();
    TouchHandler* shared = TouchHandler::instance.get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->touchBegan.size(), 1u);
    EXPECT_EQ(shared->touchPressed.size(), 1u);
    EXPECT_EQ(shared->touchEnded.size(), 1u);
    // Only finger 0 unless the shared dispatcher is set to multitouch.
    w.frame({touchAt(1, onA, TouchPhase::Began)});
    // The touch is on A's box, so the empty log comes from the finger id and not from a miss.
    EXPECT_TRUE(log.empty());

    w.world.destroy(&a->gameObject());
    // The subscriptions are checked only after a frame has run, since destroy does not take the
    // object apart at once.
    w.frame();
    EXPECT_TRUE(shared->touchBegan.empty());
    EXPECT_TRUE(shared->touchPressed.empty());
    EXPECT_TRUE(shared->touchEnded.empty());
    w.frame({touchAt(0, onA, TouchPhase::Began)});
    EXPECT_TRUE(log.empty());
}

// A scene can place the shared dispatcher itself and let it take every finger; each
// TouchEvent then follows only the finger that began on it.
TEST_F(TouchEventTest, WithEveryFingerEachEventFollowsItsOwnFinger) {
    w.world.beginBatch();
    auto* placed = w.world.createObject("[TouchHandler]")->addComponent<TouchHandler>();
    // Both flags are set before the batch ends, and the instance is checked after it. A dispatcher
    // placed without shared does not become the instance.
    placed->multitouch = true;
    placed->shared = true;
    w.world.endBatch();
    EXPECT_EQ(TouchHandler::instance.get(), placed);
    const glm::vec2 onB{80, 50};
    TouchEvent* a = button("A", onA, "A");
    button("B", onB, "B");
    w.frame();
    EXPECT_EQ(TouchHandler::instance.get(), placed); // Init keeps it

    // A palm resting elsewhere (fingers 5, 6) does not stop finger 1 on A; finger 2 taps B
    // meanwhile; another finger lifting on A neither ends nor clicks A.
    w.frame({touchAt(5, {150, 80}, TouchPhase::Began), touchAt(6, {160, 80}, TouchPhase::Began)});
    w.frame({touchAt(5, {150, 80}, TouchPhase::Stationary), touchAt(6, {162, 80}, TouchPhase::Moved),
             touchAt(1, onA, TouchPhase::Began)});
    EXPECT_EQ(a->fingerId, 1);
    w.frame({touchAt(5, {150, 80}, TouchPhase::Stationary), touchAt(1, alsoOnA, TouchPhase::Moved),
             touchAt(2, onB, TouchPhase::Began)});
    // Finger 1 is still held on A, so finger 3 coming down there starts nothing. The log gains
    // A.pressed from finger 1, then B.ended and B.click from finger 2, in the order the touches
    // are listed.
    w.frame({touchAt(5, {150, 80}, TouchPhase::Ended), touchAt(1, alsoOnA, TouchPhase::Stationary),
             touchAt(2, onB, TouchPhase::Ended), touchAt(3, onA, TouchPhase::Began)});
    w.frame({touchAt(3, onA, TouchPhase::Ended), touchAt(1, alsoOnA, TouchPhase::Ended)});
    EXPECT_EQ(log, (Log{"A.began", "A.pressed", "B.began", "A.pressed", "B.ended", "B.click", "A.ended",
                        "A.click"}));
    EXPECT_EQ(a->fingerId, -1);
}

} // namespace
