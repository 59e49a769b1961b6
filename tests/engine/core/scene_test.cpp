/*
 * Covers how a world changes scenes: a load request is accepted or refused at once, and an
 * accepted one takes effect in a later world.step. The first two tests describe scenes by a
 * function that creates their objects, while the last gives paths to a SceneLoader, which splits
 * the work into prepare and build. Results are read from the objects that can be found, the
 * Recorder journal and the captured log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "recorder.h"

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;

namespace {

// The tests load by these positions: 0 is intro and 1 is game. Each scene creates one object with
// a Recorder, so its coming and going shows in the journal.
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
    // The request has been accepted, but no scene is active before the step.
    EXPECT_EQ(world.scenes().activeScene(), nullptr);
    world.step(1.0 / 60);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 0);
    ASSERT_NE(GameObject::find("introObject"), nullptr);

    GameObject* keeper = world.createObject("keeper");
    keeper->addComponent<Recorder>();
    // The keeper is made while intro is active, and this call is what carries it through the next
    // load.
    world.dontDestroyOnLoad(keeper);
    // Drops the entries of the first load and the keeper's own awake and onEnable, so the journal
    // begins with the scene change.
    journal().clear();

    ASSERT_TRUE(world.scenes().loadScene("game"));
    world.step(1.0 / 60);
    EXPECT_EQ(GameObject::find("introObject"), nullptr);
    EXPECT_EQ(GameObject::find("keeper"), keeper);
    ASSERT_NE(GameObject::find("gameObject"), nullptr);
    auto& j = journal();
    // Old scene destroyed, new scene created and enabled, then every live component hears
    // that a scene has loaded, survivors included.
    const std::vector<std::string> head(j.begin(), j.begin() + 6);
    // Only the first six entries are compared, which leaves out whatever per-frame calls the same
    // step adds after them.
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
    // The asynchronous form refuses with a null operation where the others return false.
    EXPECT_EQ(world.scenes().loadSceneAsync(7), nullptr);
    // One error for each of the four refused requests.
    EXPECT_EQ(log.errors(), 4u);
    EXPECT_EQ(log.errors("\"nowhere\""), 1u);
    world.step(1.0 / 60);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 1);
    EXPECT_NE(GameObject::find("gameObject"), nullptr);
}

// A loader whose preparation takes a while, as reading a file on a worker thread does.
struct SlowLoader : SceneLoader {
    // The sleep keeps the operation unfinished long enough for the test to see isDone() return
    // false. A null result together with a text in error is how a failure is reported.
    std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (scene.path == "broken.json") {
            error = "broken.json: not valid JSON";
            return nullptr;
        }
        // build ignores this value; it only has to differ from the null that stands for failure.
        return std::make_shared<int>(1);
    }
    bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>&, std::string&) override {
        // The path becomes part of the name, so find() can tell which scene was built.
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
    EXPECT_FALSE(op->isDone());
    // Wall-clock bound: the worker may be slow on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waiting alone is not enough: the world has to be stepped for the prepared scene to be put in
    // place. The short sleep leaves the worker time to run.
    while (!op->isDone() && std::chrono::steady_clock::now() < deadline) {
        world.step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::find("from a.json"), nullptr);

    LogCapture log;
    // The synchronous call has the outcome of prepare before it returns, so a broken file gives
    // false here and not in a later frame.
    EXPECT_FALSE(world.scenes().loadScene("bad")) << "a scene that cannot be prepared is refused at once";
    EXPECT_EQ(log.errors("broken.json: not valid JSON"), 1u);
    world.step(1.0 / 60);
    // The refused load leaves the current scene and its objects as they were.
    EXPECT_NE(GameObject::find("from a.json"), nullptr);
}

} // namespace
