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
    Handle<GameObject> objectRef(o);
    Handle<Listener> componentRef(l);
    world.destroy(o);
    EXPECT_FALSE(objectRef) << "empty at once, before the end of the frame";
    EXPECT_FALSE(componentRef);
    world.step(1.0 / 60);
    EXPECT_EQ(objectRef.get(), nullptr) << "and still empty once the memory is gone";
}

// A freed slot is reused by the next object; the handles to the old one must not wake up
// pointing at the new one, whether the new object lands at the old address or not.
TEST(HandlesTest, AReusedSlotDoesNotReviveOldHandles) {
    World world;
    GameObject* first = world.createObject("first");
    Handle<GameObject> old(first);
    Handle<Transform> oldTransform(&first->transform());
    world.destroy(first);
    world.step(1.0 / 60);
    GameObject* second = world.createObject("second");
    Handle<GameObject> fresh(second);
    const auto reused = second->handleId().index;
    EXPECT_TRUE(reused == old.id().index || reused == oldTransform.id().index) << "a slot is reused";
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldTransform);
    EXPECT_FALSE(old == fresh);
    EXPECT_EQ(fresh.get(), second);
}

// Handles kept past their world (the toy's statics, a test's) read empty, also once a new
// world takes over the old world's table, and callbacks bound there are skipped.
TEST(HandlesTest, HandlesKeptPastTheirWorldReadEmpty) {
    Handle<Listener> kept;
    Callback<int> call;
    {
        World world;
        auto* l = world.createObject("o")->addComponent<Listener>();
        kept = l;
        call = Callback<int>(l, &Listener::onValue);
        ASSERT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    EXPECT_FALSE(call.valid());
    call(1); // skipped: nothing to call
    World next;
    for (int i = 0; i < 4; ++i) next.createObject("new")->addComponent<Listener>();
    EXPECT_FALSE(kept) << "a new world in the same table does not bring it back";
    EXPECT_FALSE(call.valid());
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
