/*
 * Checks how a world changes scenes: a load is requested at any time, but the old scene stays
 * until a step reaches the frame boundary. The first tests use scenes built by plain functions and
 * read the order of callbacks from a shared journal. The later ones plug in loaders that split a
 * load into `prepare`, which may fail with an error text, and `build`, which creates the objects,
 * and so cover background loads, failed loads and loads that wait for resources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "recorder.h"

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;

namespace {

// Each scene is built by its function and holds one object whose component writes its callbacks to
// the journal, so the journal shows which scene came and went.
std::vector<SceneInfo> twoScenes() {
    return {
        {"intro", "", [](World& w) { w.createObject("introObject")->addComponent<Recorder>(); }},
        {"game", "", [](World& w) { w.createObject("gameObject")->addComponent<Recorder>(); }},
    };
}

TEST(SceneTest, LoadTakesEffectAtTheFrameBoundaryAndKeepsSurvivors) {
    World world;
    world.scenes().setSceneList(twoScenes());
    journal().clear();
    ASSERT_TRUE(world.scenes().loadScene(0));
    // The request was accepted, yet nothing is active until the step below.
    EXPECT_EQ(world.scenes().activeScene(), nullptr);
    world.step(1.0 / 60);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 0);
    ASSERT_NE(GameObject::find("introObject"), nullptr);

    GameObject* keeper = world.createObject("keeper");
    keeper->addComponent<Recorder>();
    world.dontDestroyOnLoad(keeper);
    // The keeper's own creation has already been journalled; clearing here makes the journal begin
    // with the scene change.
    journal().clear();

    ASSERT_TRUE(world.scenes().loadScene("game"));
    world.step(1.0 / 60);
    EXPECT_EQ(GameObject::find("introObject"), nullptr);
    EXPECT_EQ(GameObject::find("keeper"), keeper);
    ASSERT_NE(GameObject::find("gameObject"), nullptr);
    // Six entries are compared, so the journal must hold at least that many; what the same frame
    // logs after them does not matter.
    auto& j = journal();
    // Old scene destroyed, new scene created and enabled, then every live component hears
    // that a scene has loaded, survivors included.
    const std::vector<std::string> head(j.begin(), j.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"introObject.onDisable", "introObject.onDestroy", "gameObject.awake",
                                               "gameObject.onEnable", "keeper.onSceneLoaded",
                                               "gameObject.onSceneLoaded"}));
}

TEST(SceneTest, UnknownPositionsAndNamesAreRefusedAndTheSceneGoesOn) {
    World world;
    world.scenes().setSceneList(twoScenes());
    world.scenes().loadScene(1);
    world.step(1.0 / 60);
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadScene(5));
    EXPECT_FALSE(world.scenes().loadScene(-1));
    EXPECT_FALSE(world.scenes().loadScene("nowhere"));
    EXPECT_EQ(world.scenes().loadSceneAsync(7), nullptr);
    EXPECT_EQ(log.errors(), 4u);
    EXPECT_EQ(log.errors("\"nowhere\""), 1u);
    // Had one of the four refused calls left a change pending, this step would carry it out and
    // scene 1 would be gone.
    world.step(1.0 / 60);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 1);
    EXPECT_NE(GameObject::find("gameObject"), nullptr);
}

// A loader whose preparation takes a while, as reading a file on a worker thread does.
struct SlowLoader : SceneLoader {
    std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (scene.path == "broken.json") {
            error = "broken.json: not valid JSON";
            return nullptr;
        }
        // Any non-null pointer means success; `build` ignores the value.
        return std::make_shared<int>(1);
    }
    bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>&, std::string&) override {
        world.createObject("from " + scene.path);
        return true;
    }
};

TEST(SceneTest, BackgroundLoadReportsDoneOnceTheSceneIsBuilt) {
    World world;
    world.scenes().setLoader(std::make_shared<SlowLoader>());
    world.scenes().setSceneList({{"a", "a.json", {}}, {"bad", "broken.json", {}}});
    auto op = world.scenes().loadSceneAsync(0);
    ASSERT_NE(op, nullptr);
    // No step has run since the request, so the scene cannot have been built, however fast the
    // worker is.
    EXPECT_FALSE(op->isDone());
    // Wall-clock bound: the worker may be slow on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waiting alone would not finish the load: the scene is built inside a step, so the loop has
    // to keep stepping while the worker prepares.
    while (!op->isDone() && std::chrono::steady_clock::now() < deadline) {
        world.step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::find("from a.json"), nullptr);

    LogCapture log;
    // An immediate load prepares within the call, so the failure is known in its return value and
    // nothing is left pending for the next step.
    EXPECT_FALSE(world.scenes().loadScene("bad")) << "a scene that cannot be prepared is refused at once";
    EXPECT_EQ(log.errors("broken.json: not valid JSON"), 1u);
    world.step(1.0 / 60);
    EXPECT_NE(GameObject::find("from a.json"), nullptr);
}

// A loader that counts its preparations and fails the scene "broken.json".
struct CountingLoader : SceneLoader {
    int prepared = 0;
    std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) override {
        ++prepared;
        if (scene.path == "broken.json") {
            error = "broken.json: not valid JSON";
            return nullptr;
        }
        return std::make_shared<int>(1);
    }
    bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>&, std::string&) override {
        world.createObject("from " + scene.path);
        return true;
    }
};

// The browser brings most resources in after the start: a scene whose resources are not on
// the device yet is neither prepared nor shown, the scene before it goes on, and the load
// goes ahead at the first frame boundary after they have come, in the background or not.
TEST(SceneTest, ALoadWaitsForItsScenesResourcesAndGoesOnOnceTheyAreIn) {
    for (bool background : {true, false}) {
        SCOPED_TRACE(background ? "background load" : "immediate load");
        World world;
        auto loader = std::make_shared<CountingLoader>();
        SceneManager& scenes = world.scenes();
        scenes.setLoader(loader);
        // Lets one step finish a background load too, so both passes of the loop can share the
        // same frame-by-frame checks without polling.
        scenes.setWaitForBackgroundLoads(true);
        scenes.setSceneList({{"start", "start.json", {}}, {"game", "game.json", {}}, {"bad", "broken.json", {}}});
        bool arrived = false;
        // Reads `arrived` by reference, so flipping the variable later is all it takes to make the
        // other two scenes available.
        scenes.setAvailability([&](const SceneInfo& s) { return s.name == "start" || arrived; });
        std::vector<std::string> traced;
        // Flattens an event to its name followed by its string fields, as in "scene.wait game";
        // fields of other types are left out.
        Trace::setSink([&](std::string_view event, std::initializer_list<TraceField> fields) {
            std::string line(event);
            for (auto& f : fields)
                if (auto* v = std::get_if<std::string_view>(&f.value)) line.append(" ").append(*v);
            traced.push_back(line);
        });
        ASSERT_TRUE(scenes.loadScene("start")) << "a scene that is on the device loads as before";
        world.step(1.0 / 60);
        ASSERT_NE(GameObject::find("from start.json"), nullptr);

        std::shared_ptr<AsyncOperation> op;
        if (background) {
            op = scenes.loadSceneAsync("game");
            ASSERT_NE(op, nullptr);
        } else {
            ASSERT_TRUE(scenes.loadScene("game"));
        }
        for (int frame = 0; frame < 3; ++frame) world.step(1.0 / 60);
        EXPECT_TRUE(scenes.waitingForResources());
        // The one preparation counted is that of "start".
        EXPECT_EQ(loader->prepared, 1) << "nothing of the waiting scene is read";
        EXPECT_NE(GameObject::find("from start.json"), nullptr);
        EXPECT_EQ(scenes.activeScene()->name, "start");
        if (op) {
            EXPECT_FALSE(op->isDone());
        }

        arrived = true;
        world.step(1.0 / 60);
        EXPECT_FALSE(scenes.waitingForResources());
        EXPECT_EQ(scenes.activeScene()->name, "game");
        EXPECT_NE(GameObject::find("from game.json"), nullptr);
        if (op) {
            EXPECT_TRUE(op->isDone());
        }

        // A scene that fails once its resources are in is refused then, and the scene shown goes on.
        arrived = false;
        // Accepted, unlike the broken scene in the test above: its resources are not in, so it has
        // not been prepared and the failure is still unknown.
        ASSERT_TRUE(scenes.loadScene("bad"));
        // One frame without the resources, so that the wait for "bad" is entered and traced before
        // they arrive.
        world.step(1.0 / 60);
        arrived = true;
        LogCapture log;
        world.step(1.0 / 60);
        EXPECT_EQ(log.errors("broken.json: not valid JSON"), 1u);
        EXPECT_FALSE(scenes.changePending());
        EXPECT_EQ(scenes.activeScene()->name, "game");
        // The sink writes into the local `traced`, so it is taken off before this pass of the loop
        // ends.
        Trace::setSink(nullptr);
        // "game" waited through three frames, so a count of 1 also shows that a wait is traced
        // when it begins and not in every frame.
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "scene.wait game"), 1);
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "scene.ready game"), 1);
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "scene.wait bad"), 1);
    }
}

} // namespace
