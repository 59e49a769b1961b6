/*
 * Checks weak handles and callbacks when their target is destroyed, when a list changes under its
 * own invocation and when a receiver throws. `Listener` counts the calls that reach it, so the
 * counters after `invoke` show which entries of a `CallbackList` ran. Destruction has two stages,
 * marked at once and freed by a later step, and handles have to read empty in both.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/callback.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Listener : Behaviour {
    int calls = 0;
    int last = 0;
    void onValue(int v) {
        ++calls;
        last = v;
    }
    void other(int) {}
    void fail(int) { throw std::runtime_error("no strings here"); }
};

TEST(HandlesTest, WeakHandlesReadEmptyFromTheMomentOfDestruction) {
    World world;
    GameObject* o = world.createObject("o");
    auto* l = o->addComponent<Listener>();
    Ref<GameObject> objectRef(o);
    Ref<Listener> componentRef(l);
    world.destroy(o);
    EXPECT_FALSE(objectRef) << "empty at once, before the end of the frame";
    EXPECT_FALSE(componentRef);
    // The step frees the object, so from here a handle that looked into it for its state would
    // read freed memory.
    world.step(1.0 / 60);
    EXPECT_EQ(objectRef.get(), nullptr) << "and still empty once the memory is gone";
}

TEST(HandlesTest, BoundCallbacksCompareByReceiverAndHandler) {
    World world;
    auto* a = world.createObject("a")->addComponent<Listener>();
    auto* b = world.createObject("b")->addComponent<Listener>();
    using C = Callback<int>;
    EXPECT_EQ(C(a, &Listener::onValue), C(a, &Listener::onValue));
    EXPECT_NE(C(a, &Listener::onValue), C(b, &Listener::onValue));
    EXPECT_NE(C(a, &Listener::onValue), C(a, &Listener::other));
    // A lambda offers no receiver and handler to compare, so a callback equals itself but not
    // another built from a lambda that looks the same.
    auto lambda = C([](int) {});
    EXPECT_EQ(lambda, lambda);
    EXPECT_NE(lambda, C([](int) {}));
}

TEST(HandlesTest, CallbackListSemantics) {
    World world;
    auto* a = world.createObject("a")->addComponent<Listener>();
    auto* b = world.createObject("b")->addComponent<Listener>();
    CallbackList<int> list;
    list += Callback<int>(a, &Listener::onValue);
    list += Callback<int>(a, &Listener::onValue); // twice subscribed, twice called
    list += Callback<int>(b, &Listener::onValue);
    list += Callback<int>();                      // empty: ignored
    list.invoke(7);
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(b->calls, 1);

    // Removal takes out one matching entry, not both: of a, a, b there remain a and b. The next
    // invocation therefore brings `a` from 2 calls to 3, not to 4.
    list -= Callback<int>(a, &Listener::onValue);
    list -= Callback<int>(a, &Listener::other); // not subscribed: no change
    EXPECT_EQ(list.size(), 2u);

    world.destroy(&b->gameObject());
    list.invoke(8);
    EXPECT_EQ(a->calls, 3);
    EXPECT_EQ(b->calls, 1) << "a destroyed receiver is skipped";
}

TEST(HandlesTest, ChangesMadeDuringAnInvocationApplyFromTheNext) {
    World world;
    auto* a = world.createObject("a")->addComponent<Listener>();
    CallbackList<int> list;
    int lambdaCalls = 0;
    // Each call adds one more entry. In the first run `a` is not called yet; in the second the
    // entry from the first run is, while the one just added waits, so `a` ends at 1 and not 2.
    list += Callback<int>([&](int) {
        ++lambdaCalls;
        list += Callback<int>(a, &Listener::onValue);
    });
    list.invoke(1);
    EXPECT_EQ(a->calls, 0);
    list.invoke(2);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(lambdaCalls, 2);
}

// A receiver that throws is logged like a failing call moment, and every later entry of
// the list (component, lambda, event listener) still runs, in order.
TEST(HandlesTest, AThrowingReceiverIsLoggedAndTheLaterEntriesStillRun) {
    World world;
    auto* a = world.createObject("first key")->addComponent<Listener>();
    auto* bad = world.createObject("broken key")->addComponent<Listener>();
    auto* b = world.createObject("last key")->addComponent<Listener>();
    std::vector<std::string> order;
    CallbackList<int> list;
    list += Callback<int>(a, &Listener::onValue);
    list += Callback<int>(bad, &Listener::fail);
    // An int does not derive from std::exception and has no text to log, hence the "unknown error"
    // expected below.
    list += Callback<int>([&](int) { order.push_back("lambda"); throw 3; });
    list += Callback<int>(b, &Listener::onValue);
    Event event;
    // `owned` ties a lambda to a component, which lets the log name "first key: Listener" although
    // the handler is no method of it.
    event.addListener(Callback<>::owned(a, [] { throw std::runtime_error("listener fault"); }));
    event.addListener(Callback<>([&] { order.push_back("listener"); }));

    LogCapture log;
    list.invoke(5);
    event.invoke();
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1) << "the entries after the throwing ones still ran";
    EXPECT_EQ(b->last, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"lambda", "listener"}));
    EXPECT_EQ(log.errors("broken key: Listener.callback: no strings here"), 1u);
    EXPECT_EQ(log.errors("callback: unknown error"), 1u);
    EXPECT_EQ(log.errors("first key: Listener.callback: listener fault"), 1u);
    EXPECT_EQ(log.errors(), 3u);
}

} // namespace
