/*
 * Checks how instantiate copies an object tree and how Event calls given as type and method names
 * reach their target. The copy carries over registered fields before its awake runs; a reference
 * to something inside the copied tree is redirected to its counterpart in the copy, and one to
 * something outside stays as it was. The tests register their types first, since the field lists
 * and call names come from the registry.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Holder : Behaviour {
    int number = 0;
    Handle<GameObject> other;
    Handle<Holder> peer;
    std::vector<Handle<Transform>> list;
    Event onPoke;
    int poked = 0;
    void poke() { ++poked; }
    static void registerType() {
        // Qualified because the member of the same name would otherwise hide the engine's
        // function.
        engine::registerType<Holder>("Holder")
            .field("number", &Holder::number)
            .field("other", &Holder::other)
            .field("peer", &Holder::peer)
            .field("list", &Holder::list)
            .field("onPoke", &Holder::onPoke)
            .method("poke", &Holder::poke);
    }
};

TEST(CopyTest, CopiesTheHierarchyAndRemapsReferencesInsideIt) {
    Holder::registerType();
    World world;
    GameObject* outside = world.createObject("outside");
    GameObject* root = world.createObject("root");
    GameObject* child = world.createObject("child", &root->transform());
    child->setActive(false);
    root->transform().setLocalPosition({1, 2, 3});
    auto* h = root->addComponent<Holder>();
    auto* hc = child->addComponent<Holder>();
    h->number = 42;
    h->other = child;         // inside: remapped
    h->peer = hc;             // inside: remapped
    hc->other = outside;      // outside: kept
    // One entry inside the tree and one outside, to show that list elements are remapped one at a
    // time and keep their order.
    h->list = {&child->transform(), &outside->transform()};
    h->onPoke.addCall({child, "Holder", "poke", false, {}});

    GameObject* copy = world.instantiate(*root);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject* copyChild = &copy->transform().getChild(0)->gameObject();
    EXPECT_EQ(copy->name(), "root");
    EXPECT_EQ(copy->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(copyChild->activeSelf());

    auto* ch = copy->getComponent<Holder>();
    auto* cch = copyChild->getComponent<Holder>();
    ASSERT_TRUE(ch && cch);
    EXPECT_EQ(ch->number, 42);
    EXPECT_EQ(ch->other.get(), copyChild);
    EXPECT_EQ(ch->peer.get(), cch);
    EXPECT_EQ(cch->other.get(), outside);
    ASSERT_EQ(ch->list.size(), 2u);
    EXPECT_EQ(ch->list[0].get(), &copyChild->transform());
    EXPECT_EQ(ch->list[1].get(), &outside->transform());

    // The copied call runs although its target, the child's copy, is inactive; the original's
    // counter staying at 0 shows that the target was remapped too.
    ch->onPoke.invoke();
    EXPECT_EQ(cch->poked, 1) << "the copied event calls into the copy";
    EXPECT_EQ(hc->poked, 0);
}

TEST(CopyTest, FieldsAreSetBeforeTheCopysCreationStep) {
    struct Checker : Behaviour {
        int value = 0;
        // Not registered, so it tells what awake saw: 9 is the copied value, 0 would mean awake
        // ran before the fields were set, and -1 that it never ran.
        int seenInAwake = -1;
        void awake() override { seenInAwake = value; }
    };
    engine::registerType<Checker>("Checker").field("value", &Checker::value);
    World world;
    GameObject* o = world.createObject("o");
    o->addComponent<Checker>()->value = 9;
    GameObject* copy = world.instantiate(*o);
    EXPECT_EQ(copy->getComponent<Checker>()->seenInAwake, 9);
}

// An editor-wired call finds its component and method when it is set, not by name at every
// invocation; one whose component is destroyed finds the replacement at its next call.
TEST(CopyTest, EventCallsAreBoundWhenSetAndRebindOnlyWhenTheirComponentIsGone) {
    struct Bell : Behaviour {
        int rings = 0;
        void ring() { ++rings; }
    };
    engine::registerType<Bell>("BindBell").method("ring", &Bell::ring);
    World world;
    GameObject* target = world.createObject("bell");
    auto* first = target->addComponent<Bell>();
    Event e;
    e.addCall({target, "BindBell", "ring", false, {}});
    e.invoke();
    EXPECT_EQ(first->rings, 1);

    // Renamed in the registry: a call that looked its type up by name would miss it now.
    engine::registerType<Bell>("BindBellRenamed");
    LogCapture log;
    e.invoke();
    EXPECT_EQ(first->rings, 2);
    EXPECT_EQ(log.errors(), 0u);

    // The name is put back because the next invoke, with its bound component gone, has to look it
    // up again.
    engine::registerType<Bell>("BindBell");
    world.destroy(first);
    auto* second = target->addComponent<Bell>();
    e.invoke();
    EXPECT_EQ(second->rings, 1);
    // The destroyed component can still be read because no step has run since destroy; its memory
    // goes at the end of a frame.
    EXPECT_EQ(first->rings, 2);
}

} // namespace
