/*
 * Pins down the order in which a world calls lifecycle methods on components, and how activation,
 * enabling, batching, destruction and exceptions change that order. Recorder components append
 * strings such as "a.awake" to one shared journal; take() returns what has gathered and empties
 * it, so an expectation covers just the calls made since the previous take(). Time moves only
 * through world.step, which lets a test tell calls made at once from calls that wait for a frame.
 * The last two tests check object and component lookup instead and do not read the journal.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "recorder.h"

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;

namespace {

// The journal is a static that outlives each test, while world is a member and is built anew for
// each one. Clearing in SetUp keeps entries left by an earlier test out of the first expectation.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    std::vector<std::string> take() {
        // Plain auto drops the reference, so j is a copy. Bound by reference, it would be emptied
        // by the clear() below before it is returned.
        auto j = journal();
        journal().clear();
        return j;
    }
    World world;
};

TEST_F(Lifecycle, FrameOrderOfTheCallMoments) {
    GameObject* a = world.createObject("a");
    a->addComponent<Recorder>();
    // On an active object both calls happen inside addComponent, with no step needed. start is
    // left for the first frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.onEnable"}));

    world.step(1.0 / 60);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "a.update", "a.lateUpdate", "a.onGUI"}));
    world.step(1.0 / 60);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.update", "a.lateUpdate", "a.onGUI"}));

    world.destroy(a);
    EXPECT_TRUE(take().empty()) << "destruction is deferred to the end of the frame";
    world.step(1.0 / 60);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onDisable", "a.onDestroy"}))
        << "a destroyed object gets no further per-frame calls";
}

TEST_F(Lifecycle, InactiveObjectsWaitForTheirFirstActivation) {
    GameObject* a = world.createObject("a");
    a->setActive(false);
    // Added while the object is already inactive, so even awake is held back, and the step below
    // must not bring it on.
    auto* r = a->addComponent<Recorder>();
    world.step(1.0 / 60);
    EXPECT_TRUE(take().empty());

    a->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.onEnable"}));
    a->setActive(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onDisable"}));
    a->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onEnable"})) << "the creation step runs once";

    // This switches the component alone, while the object stays active. The calls recorded are the
    // same as for setActive.
    r->setEnabled(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onDisable"}));
    world.step(1.0 / 60);
    EXPECT_TRUE(take().empty()) << "a disabled component neither starts nor updates";
    r->setEnabled(true);
    world.step(1.0 / 60);
    // start appears only now because neither earlier step found the object active and the
    // component enabled together. It still comes before the first update.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onEnable", "a.start", "a.update", "a.lateUpdate", "a.onGUI"}));
}

TEST_F(Lifecycle, ActivationFollowsTheHierarchy) {
    GameObject* parent = world.createObject("p");
    GameObject* child = world.createObject("c", &parent->transform());
    child->addComponent<Recorder>();
    // Drops c.awake and c.onEnable, so the next check sees only what the parent's change causes.
    take();
    parent->setActive(false);
    // activeInHierarchy takes the ancestors into account, while activeSelf is the child's own
    // flag, which the parent leaves alone.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(take(), (std::vector<std::string>{"c.onDisable"}));

    // The child is already off through its parent, so clearing its own flag records nothing. That
    // flag then holds it back when the parent returns.
    child->setActive(false);
    parent->setActive(true);
    EXPECT_TRUE(take().empty()) << "a child that is inactive itself stays inactive";
    child->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"c.onEnable"}));

    // Re-parenting under an inactive parent deactivates.
    GameObject* off = world.createObject("off");
    off->setActive(false);
    child->transform().setParent(&off->transform());
    EXPECT_EQ(take(), (std::vector<std::string>{"c.onDisable"}));
}

TEST_F(Lifecycle, BatchRunsEveryCreationStepBeforeAnyEnableStep) {
    world.beginBatch();
    world.createObject("a")->addComponent<Recorder>();
    world.createObject("b")->addComponent<Recorder>();
    EXPECT_TRUE(take().empty());
    world.endBatch();
    // Outside a batch each addComponent would run both steps at once, giving a.awake, a.onEnable,
    // b.awake, b.onEnable. Inside one, a component's onEnable can count on the awake of the others
    // having run.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "b.awake", "a.onEnable", "b.onEnable"}));
}

TEST_F(Lifecycle, ComponentsCreatedDuringAFrameStartInTheNextFrame) {
    // Adds an object from inside a running update. The flag limits it to one; otherwise the second
    // step would put another late.awake and late.onEnable into the last expectation.
    struct Spawner : Behaviour {
        void update() override {
            if (!spawned) gameObject().world().createObject("late")->addComponent<Recorder>();
            spawned = true;
        }
        bool spawned = false;
    };
    world.createObject("s")->addComponent<Spawner>();
    world.step(1.0 / 60);
    // The new component is awake and enabled before update returns, yet gets none of the per-frame
    // calls of the frame that made it.
    EXPECT_EQ(take(), (std::vector<std::string>{"late.awake", "late.onEnable"}));
    world.step(1.0 / 60);
    EXPECT_EQ(take(), (std::vector<std::string>{"late.start", "late.update", "late.lateUpdate", "late.onGUI"}));
}

TEST_F(Lifecycle, ExceptionsAreLoggedWithObjectAndComponentAndTheFrameGoesOn) {
    struct Faulty : Behaviour {
        void update() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    world.createObject("bad")->addComponent<Faulty>();
    // A second object shows that the throw ended one call and not the frame: it still gets all
    // four calls of its first step.
    world.createObject("good")->addComponent<Recorder>();
    take();
    world.step(1.0 / 60);
    EXPECT_EQ(log.errors("bad: Faulty.update: boom"), 1u);
    EXPECT_EQ(take(), (std::vector<std::string>{"good.start", "good.update", "good.lateUpdate", "good.onGUI"}));
}

TEST_F(Lifecycle, FindByNameAndTagSkipsInactiveAndDestroyed) {
    GameObject* a = world.createObject("player");
    a->setTag("Player");
    GameObject* b = world.createObject("player");
    b->setTag("Player");
    // Both objects match by name, and the one created first is returned for as long as it is
    // active.
    EXPECT_EQ(GameObject::find("player"), a);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Player").size(), 2u);
    a->setActive(false);
    EXPECT_EQ(GameObject::find("player"), b);
    world.destroy(b);
    // No step has run since destroy(b), so b is still waiting for its removal but is already
    // skipped. With a inactive, nothing is left to find.
    EXPECT_EQ(GameObject::findWithTag("Player"), nullptr);
    EXPECT_EQ(GameObject::find("nobody"), nullptr);
}

TEST_F(Lifecycle, GetComponentOnObjectParentsAndChildren) {
    struct Marker : Behaviour {};
    GameObject* root = world.createObject("root");
    GameObject* mid = world.createObject("mid", &root->transform());
    GameObject* leaf = world.createObject("leaf", &mid->transform());
    // Only the two ends of the chain root, mid, leaf carry a Marker, so a search from mid has to
    // go up or down to find one.
    auto* onRoot = root->addComponent<Marker>();
    auto* onLeaf = leaf->addComponent<Marker>();
    EXPECT_EQ(mid->getComponent<Marker>(), nullptr);
    EXPECT_EQ(mid->getComponentInParent<Marker>(), onRoot);
    // The search starts at the object itself, so leaf finds its own Marker before the one on root.
    EXPECT_EQ(leaf->getComponentInParent<Marker>(), onLeaf);
    EXPECT_EQ(mid->getComponentInChildren<Marker>(), onLeaf);
    EXPECT_EQ(root->getComponentsInChildren<Marker>().size(), 2u);
    leaf->setActive(false);
    EXPECT_EQ(mid->getComponentInChildren<Marker>(), nullptr);
    // Passing true includes inactive objects, so the Marker on the switched-off leaf is found
    // again.
    EXPECT_EQ(mid->getComponentInChildren<Marker>(true), onLeaf);
    world.destroy(onRoot);
    EXPECT_EQ(root->getComponent<Marker>(), nullptr) << "a destroyed component reads as absent at once";
}

} // namespace
