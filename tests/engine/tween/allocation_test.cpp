// Making and running tweens allocates nothing once the pool has grown: every allocation
// made through operator new while counting is on is counted.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "tests/support/allocation_counter.h"

using namespace engine;

namespace {

struct Scene {
    World world;
    TweenSystem* tweens = world.addSystem<TweenSystem>();
    GameObject* objects[8]{};
    float values[8]{};
    int completions = 0;
    const std::string longId = "general_ui_a_rather_long_panel_name";

    Scene() {
        for (int i = 0; i < 8; ++i) objects[i] = world.createObject("button");
    }

    // What the components do in a typical second: pop-ins, yoyo scales, slides with ids,
    // chained tweens, float tweens of component values, kills.
    void round() {
        for (int i = 0; i < 8; ++i) {
            Transform& t = objects[i]->transform();
            tween::scaleTo(t, 1.2f, 0.1f).setLoops(2, LoopKind::Yoyo).setEase(Ease::InOutSine);
            tween::moveTo(t, {float(i), 1, 0}, 0.2f).setId(i % 2 ? std::string_view("general_b") : std::string_view(longId)).setDelay(0.05f);
            tween::rotateTo(t, {0, 0, -18}, 0.2f).setLoops(-1, LoopKind::Yoyo);
            float* v = &values[i];
            tween::floatTo([v] { return *v; }, [v](float x) { *v = x; }, 0.8f, 0.2f, objects[i])
                .setLoops(2, LoopKind::Yoyo)
                .onStepComplete(Callback<>([this] { ++completions; }))
                .onComplete(Callback<>([this, &t] { tween::scaleTo(t, 1.0f, 0.1f); }));
        }
        world.stepFrames(6, 1.0 / 60.0);
        tween::killTweensOf(objects[0]->transform(), true);
        world.stepFrames(30, 1.0 / 60.0);
        for (auto* o : objects) tween::killTweensOf(o->transform());
        world.stepFrames(1, 1.0 / 60.0);
    }
};

// Without this, a counter that missed allocations would let every test here pass.
TEST(TweenAllocationTest, TheCounterSeesAnAllocation) {
    allocation_counter::start();
    std::string text(100, 'x');
    EXPECT_GE(allocation_counter::stop(), 1);
    EXPECT_EQ(text.size(), 100u);
}

TEST(TweenAllocationTest, SteadyStateMakingAndRunningAllocatesNothing) {
    Scene scene;
    scene.round(); // the pool, the index lists and the id buffers grow here
    scene.round();
    allocation_counter::start();
    for (int i = 0; i < 5; ++i) scene.round();
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_GT(scene.completions, 0);
}

TEST(TweenAllocationTest, ReservedPoolAllocatesNothingForTheFirstTweens) {
    World world;
    TweenSystem* tweens = world.addSystem<TweenSystem>();
    tweens->reserve(2000);
    float v = 0;
    allocation_counter::start();
    for (int i = 0; i < 2000; ++i)
        tween::floatTo([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f).setEase(Ease::OutBounce);
    world.stepFrames(40, 1.0 / 60.0);
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

} // namespace
