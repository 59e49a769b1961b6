/*
 * Writes scene and template files into a temporary resource folder, loads them through the world's
 * scene manager with a SceneFileLoader, and inspects the objects that come out. The fixture
 * registers the component types and sets the loader before a test starts; load() then writes,
 * loads and steps one frame, after which object() finds things by name. TempAssets swaps resource
 * roots that the whole process shares, so tests in one process have to run one after another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scenefile/scene_file_loader.h"
#include "engine/scenefile/template.h"
#include "test_types.h"

using namespace engine;
using namespace scenefile_test;

namespace {

// GoogleTest builds a new fixture for each test, so worlds, files and captured log lines don't
// carry over. The type registry does, as it isn't part of the fixture.
class SceneFileTest : public ::testing::Test {
protected:
    // The types come first because scene files name components by their registered strings, such
    // as "Probe". This runs again for each test in the process, so registering the same name twice
    // has to work.
    void SetUp() override {
        registerTestTypes();
        world.scenes().setLoader(std::make_shared<SceneFileLoader>());
    }
    /// Loads a scene file written into the temporary assets and steps one frame.
    bool load(const std::string& text, const std::string& path = "scenes/test.json") {
        assets.write(path, text);
        // The path goes straight into the SceneInfo, so no scene list is needed. On a refusal this
        // returns before the step, and the reason can be read from world.scenes().lastError().
        if (!world.scenes().loadScene(SceneInfo{"test", path, {}})) return false;
        world.step(1.0 / 60.0);
        return true;
    }
    // Returns the first match in the world's list, or null if there is none. Inactive objects are
    // found too, which the hierarchy test relies on for "sleeper". With a repeated name the later
    // objects can't be reached this way.
    GameObject* object(std::string_view name) {
        for (GameObject* o : world.objects())
            if (o->name() == name) return o;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the world goes away while the temporary folder
    // and its resource roots are still in place. Keep assets above world.
    TempAssets assets;
    World world;
    // Tests compare errors() with zero to catch trouble that is logged while load() still returns
    // true.
    LogCapture log;
};

TEST_F(SceneFileTest, EveryKindOfFieldValueReachesTheComponent) {
    // Object 1 refers to object 2 before the file has listed it, and its "objects" list also
    // refers back to object 1 itself. References therefore can't be settled in a single pass from
    // top to bottom.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 1, "name": "a", "components": [{"type": "Probe", "fields": {
            "flag": true, "count": -12, "speed": 2.5, "text": "héllo", "mode": 2,
            "tint": "#FF800040", "offset": [1.5, -2], "target": [1, 2, 3],
            "clip": "sounds/beep", "other": {"object": 2}, "peer": {"object": 2},
            "anchor": {"object": 2},
            "numbers": [3, 1, 2], "words": ["x", "y"], "palette": ["#000000", "#00FF00"],
            "points": [[0, 1], [2, 3]], "objects": [{"object": 2}, null, {"object": 1}],
            "clips": ["sounds/beep", "sounds/boop"]}}]},
        {"id": 2, "name": "b", "components": [{"type": "Probe", "fields": {"speed": 3}}]}
    ]})"));
    GameObject* a = object("a");
    GameObject* b = object("b");
    ASSERT_TRUE(a && b);
    auto* p = a->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -12);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->text, "héllo");
    // Enums are written as their number: 2 is the value of Mode::Third.
    EXPECT_EQ(p->mode, Mode::Third);
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // "#FF800040" is read as red, green, blue, alpha. Green is 0x80 = 128, so 128/255 or about
    // 0.502; alpha is 0x40 = 64, so about 0.251.
    EXPECT_NEAR(p->tint.g, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(p->tint.b, 0.0f);
    EXPECT_NEAR(p->tint.a, 64.0f / 255.0f, 1e-6);
    EXPECT_EQ(p->offset, glm::vec2(1.5f, -2.0f));
    EXPECT_EQ(p->target, glm::vec3(1, 2, 3));
    ASSERT_TRUE(p->clip);
    EXPECT_EQ(p->clip->resourcePath(), "sounds/beep");
    EXPECT_EQ(p->other.get(), b);
    // The file names an object in all three cases; the type of the field decides what the handle
    // holds. For peer it is the Probe on object 2, for anchor its Transform.
    EXPECT_EQ(p->peer.get(), b->getComponent<Probe>());
    EXPECT_EQ(p->anchor.get(), &b->transform());
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->words, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(p->palette.size(), 2u);
    // With six digits and no alpha pair, the colour is opaque: alpha becomes 1.
    EXPECT_EQ(p->palette[1], (Color{0, 1, 0, 1}));
    EXPECT_EQ(p->points, (std::vector<glm::vec2>{{0, 1}, {2, 3}}));
    ASSERT_EQ(p->objects.size(), 3u);
    EXPECT_EQ(p->objects[0].get(), b);
    // A null keeps its slot in the list, so the reference after it stays at index 2.
    EXPECT_EQ(p->objects[1].get(), nullptr);
    EXPECT_EQ(p->objects[2].get(), a);
    ASSERT_EQ(p->clips.size(), 2u);
    EXPECT_EQ(p->clips[1]->resourcePath(), "sounds/boop");
    EXPECT_EQ(p->untouched, 7) << "a field left out keeps the class's default";
    EXPECT_EQ(b->getComponent<Probe>()->text, "default");
    EXPECT_FLOAT_EQ(b->getComponent<Probe>()->speed, 3.0f) << "an integer is a valid number";
    EXPECT_EQ(log.errors(), 0u);
}

TEST_F(SceneFileTest, ObjectsGetTheirHierarchyTransformTagLayerAndFlags) {
    // Ids are labels, not positions: object 10 comes first and is the parent of 3, 4 and 5.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 10, "name": "root", "tag": "MainCamera", "layer": 5, "position": [1, 2, 3],
         "rotation": [0, 0, 90], "scale": [2, 2, 1]},
        {"id": 3, "name": "child", "parent": 10, "position": [1, 0],
         "components": [{"type": "Probe", "enabled": false, "fields": {"count": 4}}]},
        {"id": 4, "name": "sleeper", "parent": 10, "active": false,
         "components": [{"type": "Probe"}]},
        {"id": 5, "name": "second child", "parent": 10}
    ]})"));
    GameObject* root = object("root");
    GameObject* child = object("child");
    GameObject* sleeper = object("sleeper");
    ASSERT_TRUE(root && child && sleeper);
    EXPECT_EQ(root->tag(), "MainCamera");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(root->transform().localEulerAngles().z, 90.0f, 1e-3);
    EXPECT_EQ(root->transform().localScale(), glm::vec3(2, 2, 1));
    ASSERT_EQ(root->transform().childCount(), 3);
    EXPECT_EQ(&root->transform().getChild(0)->gameObject(), child);
    // Children keep the order of the file, and the inactive one counts: child is 0, sleeper 1,
    // second child 2.
    EXPECT_EQ(root->transform().getChild(2)->gameObject().name(), "second child");
    EXPECT_EQ(child->transform().localPosition(), glm::vec3(1, 0, 0)) << "local values are kept under the parent";
    // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
    // then moved by (1, 2, 3) to (1, 4, 3). The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(child->transform().position().y, 4.0f, 1e-4) << "rotated and scaled by the parent";

    auto* disabled = child->getComponent<Probe>();
    EXPECT_FALSE(disabled->enabled());
    // A disabled component still gets its awake(); the enabled flag doesn't hold it back. An
    // inactive object does, as the sleeper shows.
    EXPECT_EQ(disabled->seenCountInAwake, 4) << "fields are set before the creation step";
    EXPECT_FALSE(sleeper->activeSelf());
    EXPECT_EQ(sleeper->getComponent<Probe>()->seenCountInAwake, -1) << "no creation step while inactive";
    sleeper->setActive(true);
    // The file gives this Probe no count, so awake() sees the default 0. That differs from the
    // initial -1, which would mean awake() never ran. No step lies between, so setActive() runs it
    // at once.
    EXPECT_EQ(sleeper->getComponent<Probe>()->seenCountInAwake, 0);
}

TEST_F(SceneFileTest, LayersAndTagsAreCheckedAgainstTheProjectsNames) {
    SceneRules rules;
    rules.tags = {"Key"};
    rules.layers = {"Default", "", "Strings"};
    // Replaces the fixture's loader, which was made without rules. The names have to be handed to
    // the loader, since the scene file holds just the ones it uses.
    world.scenes().setLoader(std::make_shared<SceneFileLoader>(rules));
    EXPECT_TRUE(load(R"({"format": 1, "objects": [{"id": 1, "name": "k", "tag": "Key", "layer": "Strings"}]})"));
    // A layer name becomes its position in the list. "Strings" is third, and the empty entry
    // before it holds its place, so the number is 2.
    EXPECT_EQ(object("k")->layer(), 2);
    // An unknown tag fails the whole load instead of being dropped, and the message names the
    // file, the object and the tag.
    EXPECT_FALSE(load(R"({"format": 1, "objects": [{"id": 1, "name": "k", "tag": "Kye"}]})"));
    EXPECT_EQ(world.scenes().lastError(), R"(scenes/test.json: object "k": tag "Kye" is not in the project's tags)");
}

TEST_F(SceneFileTest, EditorWiredEventsCallTheirTargetsInOrder) {
    // Each entry gives a target id, a component type, a registered method name and an argument
    // that suits the method's parameter; poke takes none, so its entry leaves it out. The two say
    // entries stand first and last so that the order of the calls can be seen.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 1, "name": "button", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": 2, "component": "Probe", "method": "say", "argument": "one"},
            {"target": 2, "component": "Probe", "method": "setCount", "argument": 5},
            {"target": 2, "component": "Probe", "method": "setFlag", "argument": true},
            {"target": 2, "component": "Probe", "method": "setSpeed", "argument": 0.25},
            {"target": 2, "component": "Probe", "method": "pointAt", "argument": {"object": 1}},
            {"target": 2, "component": "Probe", "method": "poke"},
            {"target": 2, "component": "Probe", "method": "say", "argument": "two"}
        ]}}]},
        {"id": 2, "name": "receiver", "components": [{"type": "Probe"}]}
    ]})"));
    auto* button = object("button")->getComponent<Probe>();
    auto* receiver = object("receiver")->getComponent<Probe>();
    int listened = 0;
    button->onFire.addListener(Callback<>([&] { ++listened; }));
    // The calls are made inside invoke(): the results are checked right after it, with no step
    // between.
    button->onFire.invoke();
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(receiver->count, 5);
    EXPECT_TRUE(receiver->flag);
    EXPECT_FLOAT_EQ(receiver->speed, 0.25f);
    EXPECT_EQ(receiver->pointedAt, object("button"));
    EXPECT_EQ(receiver->pokes, 1);
    EXPECT_EQ(listened, 1) << "listeners added by code run too";
}

TEST_F(SceneFileTest, CopiesOfLoadedObjectsRemapReferencesInsideTheCopy) {
    // Object 2 holds both kinds of reference: to 3, which lies below it and is copied along, and
    // to 1, which isn't copied. The copy must turn the first kind to its own leaf and leave the
    // second on the original.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 1, "name": "outside"},
        {"id": 2, "name": "root", "components": [{"type": "Probe", "fields": {
            "other": {"object": 3}, "objects": [{"object": 3}, {"object": 1}],
            "onFire": [{"target": 3, "component": "Probe", "method": "poke"}]}}]},
        {"id": 3, "name": "leaf", "parent": 2, "components": [{"type": "Probe", "fields": {"other": {"object": 1}}}]}
    ]})"));
    GameObject* root = object("root");
    GameObject* copy = world.instantiate(*root);
    ASSERT_NE(copy, nullptr);
    // Reached through the copy's transform and not by name, because the original "leaf" is in the
    // world as well and object() returns the first match.
    GameObject* copyLeaf = &copy->transform().getChild(0)->gameObject();
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->other.get(), copyLeaf);
    EXPECT_EQ(p->objects[0].get(), copyLeaf);
    EXPECT_EQ(p->objects[1].get(), object("outside"));
    EXPECT_EQ(copyLeaf->getComponent<Probe>()->other.get(), object("outside"));
    // Targets of wired events are remapped like handles: the call lands on the copy's leaf, and
    // the original's count stays at 0.
    p->onFire.invoke();
    EXPECT_EQ(copyLeaf->getComponent<Probe>()->pokes, 1);
    EXPECT_EQ(object("leaf")->getComponent<Probe>()->pokes, 0);
}

TEST_F(SceneFileTest, TemplatesInstantiateWithInternalReferencesAndCanBeReferencedByFields) {
    // The template's own Probe names templates/bubble in its prefab field, so the file refers to
    // itself. Loading has to end with the shared template instead of loading it again without end.
    assets.write("templates/bubble.json", R"({"format": 1, "objects": [
        {"id": 1, "name": "bubble", "position": [5, 0, 0], "components": [{"type": "Probe", "fields": {
            "peer": {"object": 2}, "prefab": "templates/bubble", "count": 3}}]},
        {"id": 2, "name": "shine", "parent": 1, "components": [{"type": "Probe"}]}
    ]})");
    // The scene and the template both use id 1 for different objects, as ids count within one
    // file.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 1, "name": "spawner", "components": [{"type": "Probe", "fields": {"prefab": "templates/bubble"}}]}
    ]})"));
    auto* spawner = object("spawner")->getComponent<Probe>();
    ASSERT_TRUE(spawner->prefab);
    EXPECT_EQ(spawner->prefab->resourcePath(), "templates/bubble");

    GameObject* a = spawner->prefab->instantiate(world, &object("spawner")->transform());
    GameObject* b = spawner->prefab->instantiate(world);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "bubble");
    EXPECT_EQ(a->transform().parent(), &object("spawner")->transform());
    EXPECT_EQ(a->transform().localPosition(), glm::vec3(5, 0, 0));
    auto* pa = a->getComponent<Probe>();
    auto* pb = b->getComponent<Probe>();
    EXPECT_EQ(pa->seenCountInAwake, 3);
    // Id 2 is looked up within each copy, so the two copies point at their own "shine" and not at
    // a shared one.
    EXPECT_EQ(pa->peer.get(), a->transform().getChild(0)->gameObject().getComponent<Probe>());
    EXPECT_EQ(pb->peer.get(), b->transform().getChild(0)->gameObject().getComponent<Probe>());
    EXPECT_EQ(pa->prefab, spawner->prefab) << "one shared template per path";
    EXPECT_EQ(log.errors(), 0u);
}

// An object of a scene may be a copy of a template: the template's objects with its values,
// then what the scene gives (name, placement, fields, further components) on the copy's root.
TEST_F(SceneFileTest, ACopyOfATemplateTakesItsObjectsAndChangesOnlyWhatTheSceneGives) {
    assets.write("templates/lamp.json", R"({"format": 1, "objects": [
        {"id": 1, "name": "lamp", "position": [5, 0, 0], "components": [{"type": "Probe", "fields": {
            "count": 3, "text": "bulb", "peer": {"object": 2},
            "onFire": [{"target": 2, "component": "Probe", "method": "poke"}]}}]},
        {"id": 2, "name": "glow", "parent": 1, "components": [{"type": "Probe", "fields": {"speed": 2}}]}
    ]})");
    // Object 7 refers to object 8, which is listed later and is itself a copy of the template. A
    // scene id stands for the root of its copy.
    ASSERT_TRUE(load(R"({"format": 1, "objects": [
        {"id": 1, "name": "room"},
        {"id": 7, "name": "left lamp", "parent": 1, "position": [1, 2], "template": "templates/lamp",
         "components": [{"type": "Probe", "fields": {"count": 9, "other": {"object": 8}}}, {"type": "Plain"}]},
        {"id": 8, "name": "plain lamp", "template": "templates/lamp"},
        {"id": 9, "name": "switch", "components": [{"type": "Probe", "fields": {
            "peer": {"object": 7}, "onFire": [{"target": 7, "component": "Probe", "method": "poke"}]}}]}
    ]})")) << world.scenes().lastError();
    EXPECT_EQ(log.errors(), 0u);
    GameObject* left = object("left lamp");
    GameObject* plain = object("plain lamp");
    ASSERT_TRUE(left && plain);
    EXPECT_EQ(object("lamp"), nullptr) << "the scene names the copy";

    // The scene's placement and values win; the template's stay where the scene is silent.
    EXPECT_EQ(left->transform().parent(), &object("room")->transform());
    // The scene's position replaces the template's and isn't added to it: (1, 2, 0), not (6, 2,
    // 0). The missing third number becomes 0.
    EXPECT_EQ(left->transform().localPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(plain->transform().localPosition(), glm::vec3(5, 0, 0));
    auto* lp = left->getComponent<Probe>();
    auto* pp = plain->getComponent<Probe>();
    EXPECT_EQ(left->getComponents<Probe>().size(), 1u) << "the scene's Probe changes the template's";
    EXPECT_EQ(lp->count, 9);
    // If awake() ran on the template's values before the scene's were applied, this would be 3.
    EXPECT_EQ(lp->seenCountInAwake, 9) << "every value is in place before the creation step";
    EXPECT_EQ(lp->text, "bulb");
    EXPECT_EQ(lp->other.get(), plain);
    // The template has no Plain, so the component is added to this copy alone; the plain lamp
    // below must not have one.
    EXPECT_NE(left->getComponent<Plain>(), nullptr);
    EXPECT_EQ(pp->count, 3);
    EXPECT_EQ(plain->getComponent<Plain>(), nullptr);

    // Each copy has its own children, and the template's references point into its copy.
    ASSERT_EQ(left->transform().childCount(), 1);
    ASSERT_EQ(plain->transform().childCount(), 1);
    GameObject* leftGlow = &left->transform().getChild(0)->gameObject();
    GameObject* plainGlow = &plain->transform().getChild(0)->gameObject();
    EXPECT_EQ(leftGlow->name(), "glow");
    EXPECT_FLOAT_EQ(leftGlow->getComponent<Probe>()->speed, 2.0f);
    EXPECT_EQ(lp->peer.get(), leftGlow->getComponent<Probe>());
    EXPECT_EQ(pp->peer.get(), plainGlow->getComponent<Probe>());
    // The event comes from the template, where its target is id 2. In this copy that means the
    // left lamp's own glow.
    lp->onFire.invoke();
    EXPECT_EQ(leftGlow->getComponent<Probe>()->pokes, 1);
    EXPECT_EQ(plainGlow->getComponent<Probe>()->pokes, 0);

    // The rest of the scene refers to a copy by the scene's id.
    auto* sw = object("switch")->getComponent<Probe>();
    EXPECT_EQ(sw->peer.get(), lp);
    sw->onFire.invoke();
    EXPECT_EQ(lp->pokes, 1);
}

TEST_F(SceneFileTest, BackgroundLoadsPrepareOnAWorkerAndSwitchWhenReady) {
    assets.write("scenes/one.json", R"({"format": 1, "objects": [{"id": 1, "name": "first"}]})");
    assets.write("scenes/two.json", R"({"format": 1, "objects": [{"id": 1, "name": "second",
        "components": [{"type": "Probe", "fields": {"clip": "sounds/beep"}}]}]})");
    // A scene list lets scenes be asked for by index, as with 0 below, or by name, as with "two".
    world.scenes().setSceneList({{"one", "scenes/one.json", {}}, {"two", "scenes/two.json", {}}});
    ASSERT_TRUE(world.scenes().loadScene(0));
    world.step(1.0 / 60.0);
    auto op = world.scenes().loadSceneAsync("two");
    ASSERT_NE(op, nullptr);
    // step() moves the load along on this thread, and the sleep gives the worker time. The limit
    // of 5000 rounds, at least five seconds of sleep in all, makes a load that never finishes fail
    // the check below instead of hanging the test.
    for (int i = 0; i < 5000 && !op->isDone(); ++i) {
        world.step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    // The switch replaces the old scene, so its objects must be gone once the operation is done.
    EXPECT_EQ(object("first"), nullptr);
    ASSERT_NE(object("second"), nullptr);
    EXPECT_TRUE(object("second")->getComponent<Probe>()->clip);
}

} // namespace
