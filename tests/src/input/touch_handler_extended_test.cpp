#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_target.h"
#include "src/input/touch_handler_extended.h"
#include "support/touch_world.h"

using engine::TouchPhase;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Log = std::vector<std::string>;

class TouchHandlerExtendedTest : public testing::Test {
protected:
    RecordingTarget* addTarget(const std::string& name) {
        auto* t = w.world.createObject(name)->addComponent<RecordingTarget>();
        t->log = &log;
        return t;
    }

    TouchWorld w;
    Log log;
};

TEST_F(TouchHandlerExtendedTest, TargetsRegisterBeforeTheirFirstFrameAndGetEveryFinger) {
    TouchHandlerExtended::Init();
    ASSERT_TRUE(TouchHandlerExtended::instance);
    addTarget("A");
    addTarget("B");
    w.frame({touchAt(2, {1, 1}, TouchPhase::Began)}); // registered in start(), before this poll
    w.frame({touchAt(2, {2, 1}, TouchPhase::Moved), touchAt(0, {3, 3}, TouchPhase::Began)});
    w.frame({touchAt(2, {2, 1}, TouchPhase::Stationary), touchAt(0, {3, 3}, TouchPhase::Canceled)});
    w.frame({touchAt(2, {2, 1}, TouchPhase::Ended)});
    EXPECT_EQ(log, (Log{
                       "A.began(2)", "B.began(2)",
                       // moved: every target's pressed first, then every target's moved
                       "A.pressed(2)", "B.pressed(2)", "A.moved(2)", "B.moved(2)", "A.began(0)", "B.began(0)",
                       "A.pressed(2)", "B.pressed(2)", "A.stationary(2)", "B.stationary(2)",
                       "A.ended(2)", "B.ended(2)",
                   }));
}

TEST_F(TouchHandlerExtendedTest, TargetWithoutADispatcherCreatesIt) {
    addTarget("A");
    EXPECT_FALSE(TouchHandlerExtended::instance);
    w.frame({touchAt(0, {1, 1}, TouchPhase::Began)});
    ASSERT_TRUE(TouchHandlerExtended::instance);
    // Made during this frame's start step, it starts and polls in the same frame.
    w.frame({touchAt(0, {1, 1}, TouchPhase::Ended)});
    EXPECT_EQ(log, (Log{"A.began(0)", "A.ended(0)"}));
}

TEST_F(TouchHandlerExtendedTest, OneInstanceThatSurvivesSceneLoads) {
    w.world.scenes().setSceneList({{"one", "", [](engine::World&) {}}, {"two", "", [](engine::World&) {}}});
    w.world.scenes().loadScene(0);
    w.frame();
    TouchHandlerExtended::Init();
    TouchHandlerExtended* first = TouchHandlerExtended::instance.get();
    ASSERT_NE(first, nullptr);
    TouchHandlerExtended::Init();
    EXPECT_EQ(TouchHandlerExtended::instance.get(), first);

    // A second one placed in a later scene removes its own object, with all that is on it.
    w.world.scenes().loadScene(1);
    w.frame();
    ASSERT_EQ(TouchHandlerExtended::instance.get(), first);
    engine::GameObject* dup = w.world.createObject("scene copy");
    auto* extra = dup->addComponent<RecordingTarget>();
    dup->addComponent<TouchHandlerExtended>();
    EXPECT_FALSE(dup->alive());
    EXPECT_FALSE(extra->alive());
    EXPECT_EQ(TouchHandlerExtended::instance.get(), first);
}

TEST_F(TouchHandlerExtendedTest, RegistrationCountsAndDestructionCleansUp) {
    TouchHandlerExtended::Init();
    TouchHandlerExtended* d = TouchHandlerExtended::instance.get();
    RecordingTarget* a = addTarget("A");
    w.frame(); // A registers itself
    d->setTouchHandlerInterface(a);
    d->HandleTouch(1, {0, 0}, TouchPhase::Began);
    EXPECT_EQ(log, (Log{"A.began(1)", "A.began(1)"}));

    log.clear();
    d->removeTouchHandlerInterface(a);
    d->HandleTouch(1, {0, 0}, TouchPhase::Began);
    EXPECT_EQ(log, Log{"A.began(1)"});

    // Removing what is not registered changes nothing.
    RecordingTarget* b = addTarget("B");
    d->removeTouchHandlerInterface(b);
    d->removeTouchHandlerInterface(nullptr);
    EXPECT_EQ(d->touchBegan.size(), 1u);

    // Destruction unregisters and frees the finger the target owned.
    RecordingTarget::registry().clear();
    a->own(1);
    b->own(4);
    ASSERT_EQ(RecordingTarget::registry(), (std::vector<int>{1, 4}));
    w.world.destroy(&a->gameObject());
    w.frame();
    EXPECT_EQ(RecordingTarget::registry(), std::vector<int>{4});
    EXPECT_EQ(d->touchBegan.size(), 1u); // only B's, registered at its start
    RecordingTarget::registry().clear();
}

TEST_F(TouchHandlerExtendedTest, DisabledTargetStillReceivesAndInactiveDispatcherIsSilent) {
    TouchHandlerExtended::Init();
    RecordingTarget* a = addTarget("A");
    w.frame();
    a->setEnabled(false); // registration does not follow enabling
    w.frame({touchAt(0, {0, 0}, TouchPhase::Began)});
    EXPECT_EQ(log, Log{"A.began(0)"});
    log.clear();
    TouchHandlerExtended::instance->active = false;
    w.frame({touchAt(0, {0, 0}, TouchPhase::Moved)});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchHandlerExtendedTest, TargetOnAnInactiveObjectRegistersWhenFirstActiveAndStaysRegistered) {
    TouchHandlerExtended::Init();
    engine::GameObject* o = w.world.createObject("A");
    o->setActive(false);
    o->addComponent<RecordingTarget>()->log = &log;
    w.frame({touchAt(0, {0, 0}, TouchPhase::Began)});
    EXPECT_TRUE(log.empty());
    o->setActive(true);
    w.frame({touchAt(0, {0, 0}, TouchPhase::Moved)});
    // Registered just before its first frame, so this frame's poll already reaches it.
    EXPECT_EQ(log, (Log{"A.pressed(0)", "A.moved(0)"}));
    // Deactivating the object does not unregister it.
    log.clear();
    o->setActive(false);
    w.frame({touchAt(0, {0, 0}, TouchPhase::Ended)});
    EXPECT_EQ(log, Log{"A.ended(0)"});
    EXPECT_EQ(TouchHandlerExtended::instance->touchBegan.size(), 1u);
}

TEST_F(TouchHandlerExtendedTest, PointerOverUiIsTheUiRayCastAtTheLatestTouch) {
    RecordingTarget* a = addTarget("A");
    EXPECT_FALSE(a->pointerOverUi()); // no UI element: nothing is under the pointer
    engine::Image* panel = w.uiPanel("panel", {0, 0}, {50, 100});
    w.frame({touchAt(0, {10, 10}, TouchPhase::Began), touchAt(1, {90, 10}, TouchPhase::Began)});
    EXPECT_FALSE(a->pointerOverUi()); // the latest touch decides
    w.frame({touchAt(0, {10, 10}, TouchPhase::Stationary), touchAt(1, {20, 10}, TouchPhase::Moved)});
    EXPECT_TRUE(a->pointerOverUi());
    panel->raycastTarget = false;
    EXPECT_FALSE(a->pointerOverUi()); // only ray-cast targets count
}

} // namespace
