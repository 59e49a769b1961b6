#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_target.h"
#include "engine/input/input_system.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_handler_extended.h"
#include "support/touch_world.h"

using engine::TouchPhase;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Log = std::vector<std::string>;

/// A receiver object whose bound handlers write "<tag>(<id>@x,y)".
struct Probe : engine::Behaviour {
    Log* log = nullptr;
    std::string tag;
    void handle(int id, glm::vec2 p) {
        log->push_back(tag + "(" + std::to_string(id) + "@" + std::to_string(std::lround(p.x)) + "," +
                       std::to_string(std::lround(p.y)) + ")");
    }
};

class TouchHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        handler = w.world.createObject("Dispatcher")->addComponent<TouchHandler>();
        auto* o = w.world.createObject("T");
        // Records only where a test asks: once started it also registers with the
        // process-wide dispatcher, which would echo every polled touch.
        target = o->addComponent<RecordingTarget>();
    }

    /// A callback bound to a fresh probe component that records under `tag`.
    TouchEventCallback probe(const std::string& tag) {
        auto* p = w.world.createObject(tag)->addComponent<Probe>();
        p->log = &log;
        p->tag = tag;
        return {p, &Probe::handle};
    }

    /// Subscribes a probe to every list and single callback of the handler.
    void wireEverything() {
        handler->onTouchBegan(probe("singleBegan"));
        handler->onTouchStationary(probe("singleStationary"));
        handler->onTouchMoved(probe("singleMoved"));
        handler->onTouchEnded(probe("singleEnded"));
        handler->onTouchPressed(probe("singlePressed"));
        handler->touchBegan.subscribe(probe("listBegan"));
        handler->touchStationary.subscribe(probe("listStationary"));
        handler->touchMoved.subscribe(probe("listMoved"));
        handler->touchEnded.subscribe(probe("listEnded"));
        handler->touchPressed.subscribe(probe("listPressed"));
        handler->setTouchHandlerInterface(target);
        target->log = &log;
    }

    TouchWorld w;
    TouchHandler* handler = nullptr;
    RecordingTarget* target = nullptr;
    Log log;
};

TEST_F(TouchHandlerTest, EachPhaseCallsItsReceiversInTheDocumentedOrder) {
    wireEverything();
    struct Case {
        TouchPhase phase;
        Log expected;
    };
    const Case cases[] = {
        {TouchPhase::Began, {"singleBegan(0@3,4)", "listBegan(0@3,4)", "T.began(0)"}},
        {TouchPhase::Moved,
         {"listPressed(0@3,4)", "listMoved(0@3,4)", "singleMoved(0@3,4)", "singlePressed(0@3,4)", "T.moved(0)"}},
        {TouchPhase::Stationary,
         {"listPressed(0@3,4)", "listStationary(0@3,4)", "singleStationary(0@3,4)", "singlePressed(0@3,4)"}},
        {TouchPhase::Ended, {"listEnded(0@3,4)", "singleEnded(0@3,4)", "T.ended(0)"}},
        {TouchPhase::Canceled, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        log.clear();
        handler->HandleTouch(0, {3.0f, 4.0f}, c.phase);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchHandlerTest, PollConvertsScreenPixelsThroughTheMainCamera) {
    handler->touchBegan.subscribe(probe("began"));
    w.camera->transform().setPosition({0.0f, 0.0f, -10.0f}); // screen centre (100, 50) is world (0, 0)
    w.frame({touchAt(0, {150.0f, 75.0f}, TouchPhase::Began)});
    EXPECT_EQ(log, Log{"began(0@50,25)"});
}

TEST_F(TouchHandlerTest, FingerFilterDependsOnTheIdNotTheListPosition) {
    struct Case {
        bool multitouch;
        Log expected;
    };
    const Case cases[] = {
        {false, {"began(0@20,20)"}},
        {true, {"began(1@10,10)", "began(0@20,20)", "began(3@30,30)"}},
    };
    handler->touchBegan.subscribe(probe("began"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multitouch);
        log.clear();
        handler->multitouch = c.multitouch;
        w.frame({touchAt(1, {10, 10}, TouchPhase::Began), touchAt(0, {20, 20}, TouchPhase::Began),
                 touchAt(3, {30, 30}, TouchPhase::Began)});
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchHandlerTest, InactiveDispatcherReadsNothingAndResumesWithoutANewBegan) {
    handler->touchBegan.subscribe(probe("began"));
    handler->touchMoved.subscribe(probe("moved"));
    handler->touchEnded.subscribe(probe("ended"));
    w.frame({touchAt(0, {10, 10}, TouchPhase::Began)});
    handler->SetActive(false);
    w.frame({touchAt(0, {12, 10}, TouchPhase::Moved)});
    w.frame({touchAt(0, {12, 10}, TouchPhase::Ended)}); // this finger's end is never seen
    w.frame({touchAt(0, {40, 10}, TouchPhase::Began)});
    handler->SetActive();
    w.frame({touchAt(0, {44, 10}, TouchPhase::Moved)});
    EXPECT_EQ(log, (Log{"began(0@10,10)", "moved(0@44,10)"}));
}

TEST_F(TouchHandlerTest, HeldInputReachesNoReceiverOfAnyDispatcher) {
    TouchHandlerExtended::Init();
    wireEverything(); // the target also registers with the process-wide dispatcher
    w.input->hold();
    w.frame({touchAt(0, {10, 10}, TouchPhase::Began)});
    w.frame({touchAt(0, {12, 10}, TouchPhase::Moved)});
    w.frame({touchAt(0, {12, 10}, TouchPhase::Ended)});
    EXPECT_TRUE(log.empty()) << log.front();
    w.input->release();
    handler->touchBegan.subscribe(probe("after"));
    w.frame({touchAt(0, {20, 10}, TouchPhase::Began)});
    EXPECT_NE(std::find(log.begin(), log.end(), "after(0@20,10)"), log.end()) << "answers again once released";
}

TEST_F(TouchHandlerTest, MousePathOnDesktopRuns) {
    handler->onTouchBegan(probe("began"));
    handler->onTouchMoved(probe("moved"));
    handler->onTouchStationary(probe("stationary"));
    handler->onTouchEnded(probe("ended"));
    w.input->setDesktopDevelopmentRun(true);

    w.input->injectMouse(true, {30, 40}); // first press: the stored position starts at (0, 0, 0)
    w.frame();
    EXPECT_EQ(log, (Log{"began(10@30,40)", "moved(10@30,40)"}));
    EXPECT_EQ(handler->lastTouchPosition, glm::vec3(30.0f, 40.0f, -10.0f));

    log.clear();
    w.frame(); // held still
    w.input->injectMouse(true, {35, 40}); // held, pointer moved
    w.frame();
    EXPECT_EQ(log, (Log{"stationary(10@30,40)", "moved(10@35,40)"}));

    log.clear();
    w.input->injectMouse(false, {60, 70}); // release at the current pointer position
    w.frame();
    EXPECT_EQ(log, Log{"ended(10@60,70)"});
    EXPECT_EQ(handler->lastTouchPosition, glm::vec3(35.0f, 40.0f, -10.0f)); // kept between presses

    log.clear();
    w.input->injectMouse(true, {35, 40}); // pressed where it last moved: stationary, not moved
    w.frame();
    EXPECT_EQ(log, (Log{"began(10@35,40)", "stationary(10@35,40)"}));

    // The mouse is id 10 and ignores the finger filter; on a phone it is not read at all.
    log.clear();
    w.input->injectMouse(false, {35, 40});
    w.input->setDesktopDevelopmentRun(false);
    w.frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchHandlerTest, ReceiversMayChangeTheListsFromInsideADispatch) {
    // A pressed subscriber adds a moved subscriber: the moved list, invoked later in the same
    // dispatch, already has it.
    auto late = probe("lateMoved");
    auto* adder = w.world.createObject("adder")->addComponent<Probe>();
    handler->touchPressed.subscribe(TouchEventCallback::owned(adder, [&](int, glm::vec2) {
        handler->touchMoved.subscribe(late);
    }));
    handler->HandleTouch(0, {1, 1}, TouchPhase::Moved);
    EXPECT_EQ(log, Log{"lateMoved(0@1,1)"});

    // A single callback that replaces itself: the new one runs from the next dispatch on,
    // and the old one is not put back.
    log.clear();
    auto second = probe("second");
    auto* first = w.world.createObject("first")->addComponent<Probe>();
    handler->onTouchBegan(TouchEventCallback::owned(first, [&](int, glm::vec2) {
        log.push_back("first");
        handler->onTouchBegan(second);
    }));
    handler->HandleTouch(0, {2, 2}, TouchPhase::Began);
    handler->HandleTouch(0, {2, 2}, TouchPhase::Began);
    EXPECT_EQ(log, (Log{"first", "second(0@2,2)"}));

    // An empty callback clears a slot; unsubscribing what is not there changes nothing.
    log.clear();
    handler->onTouchBegan(nullptr);
    handler->touchEnded.unsubscribe(probe("never"));
    handler->HandleTouch(0, {2, 2}, TouchPhase::Began);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchHandlerTest, DestroyedReceiversAndTargetAreSkipped) {
    auto cb = probe("gone");
    handler->touchBegan.subscribe(cb);
    handler->setTouchHandlerInterface(target);
    w.world.destroy(&target->gameObject());
    for (engine::GameObject* o : w.world.objects())
        if (o->name() == "gone") w.world.destroy(o);
    w.frame({touchAt(0, {5, 5}, TouchPhase::Began)});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(handler->touchHandlerInterface(), nullptr);
}

// Routed receivers (subscribeOn) hear only the events on their object and those of the
// fingers they hold, each in its place among the list's plain subscribers.
TEST_F(TouchHandlerTest, RoutedReceiversHearOnlyTheEventsThatConcernThemInTheirPlace) {
    const glm::vec2 onK1{20, 50}, onK2{40, 50}, onK3{60, 50}, nowhere{150, 90};
    engine::GameObject* k1 = w.box("K1", onK1);
    engine::GameObject* k2 = w.box("K2", onK2);
    engine::GameObject* k3 = w.box("K3", onK3);
    engine::GameObject* twin = w.box("K1", {80, 50}); // shares K1's name
    auto routed = [&](engine::GameObject* on, const std::string& tag) {
        TouchEventCallback cb = probe(tag);
        handler->subscribeOn(handler->touchBegan, *on, cb);
        return cb;
    };
    handler->touchBegan.subscribe(probe("A"));
    const TouchEventCallback r1 = routed(k1, "R1");
    const TouchEventCallback r2 = routed(k2, "R2");
    handler->touchBegan.subscribe(probe("B"));
    const TouchEventCallback r3 = routed(k3, "R3");
    routed(twin, "R1twin");
    auto began = [&](int finger, glm::vec2 at) {
        log.clear();
        handler->HandleTouch(finger, at, TouchPhase::Began);
        return log;
    };
    auto tags = [](const Log& l) {
        Log out;
        for (const std::string& e : l) out.push_back(e.substr(0, e.find('(')));
        return out;
    };

    EXPECT_EQ(tags(began(0, onK2)), (Log{"A", "R2", "B"}));
    EXPECT_EQ(tags(began(0, nowhere)), (Log{"A", "B"}));
    EXPECT_EQ(tags(began(0, onK1)), (Log{"A", "R1", "B", "R1twin"})); // matched by name

    // A held finger reaches its holder wherever it lands, once even when it lands on it.
    handler->holdFinger(1, *r3.receiver());
    EXPECT_EQ(tags(began(1, onK1)), (Log{"A", "R1", "B", "R3", "R1twin"}));
    EXPECT_EQ(tags(began(1, onK3)), (Log{"A", "B", "R3"}));
    EXPECT_EQ(tags(began(0, nowhere)), (Log{"A", "B"})); // another finger does not
    handler->letGoFinger(1, *r3.receiver());
    EXPECT_EQ(tags(began(1, nowhere)), (Log{"A", "B"}));

    // Renamed objects are found by their new names; removed and destroyed receivers are not.
    k3->setName("K4");
    w.box("K3", {100, 50});
    EXPECT_EQ(tags(began(0, onK3)), (Log{"A", "B", "R3"}));
    EXPECT_EQ(tags(began(0, {100, 50})), (Log{"A", "B"}));
    handler->unsubscribeOn(handler->touchBegan, r2);
    EXPECT_EQ(tags(began(0, onK2)), (Log{"A", "B"}));
    for (engine::GameObject* o : w.world.objects())
        if (o->name() == "R1") w.world.destroy(o);
    w.frame();
    EXPECT_EQ(tags(began(0, onK1)), (Log{"A", "B", "R1twin"}));
}

TEST(TouchHandlerInit, OneSharedDispatcherPerScene) {
    TouchWorld w;
    w.world.scenes().setSceneList({{"first", "", [](engine::World&) {}}, {"second", "", [](engine::World&) {}}});
    w.world.scenes().loadScene(0);
    w.frame();

    TouchHandler::Init();
    TouchHandler* shared = TouchHandler::instance.get();
    ASSERT_NE(shared, nullptr);
    TouchHandler::Init();
    EXPECT_EQ(TouchHandler::instance.get(), shared);
    EXPECT_EQ(shared->gameObject().name(), "[TouchHandler]");
    // One placed in a scene does not become the shared one.
    w.world.createObject("placed")->addComponent<TouchHandler>();
    EXPECT_EQ(TouchHandler::instance.get(), shared);

    w.world.scenes().loadScene(1);
    w.frame();
    EXPECT_FALSE(TouchHandler::instance); // unloaded with its scene
    TouchHandler::Init();
    ASSERT_TRUE(TouchHandler::instance);
    EXPECT_NE(TouchHandler::instance.get(), shared);
}

} // namespace
