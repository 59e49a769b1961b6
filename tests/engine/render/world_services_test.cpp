// What a world shares lives in that world: two worlds never see each other's screen,
// sorting layers, cameras, GUI state, trace sink or told-once flags, and a world that was
// not assembled says which service it lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/render_lists.h"
#include "engine/render/sorting_layers.h"

namespace {

// The tag is set before the component is added, because the camera wakes while it is being added
// and should already find its object tagged.
engine::Camera* mainCamera(engine::World& world) {
    auto* o = world.createObject("Main Camera");
    o->setTag("MainCamera");
    return o->addComponent<engine::Camera>();
}

// The static calls take no world and answer for the current one. World b becomes current when it
// is built, and a is current again once b is destroyed at the end of the inner block.
TEST(WorldServices, EachWorldHasItsOwn) {
    engine::World a;
    engine::ServiceOptions options;
    options.input = options.physics = options.tweens = options.ui = false;
    // World a gets values that differ from the defaults, so a leak in either direction shows: 200
    // here against 1920 in b.
    options.screenWidth = 200;
    options.screenHeight = 100;
    options.sortingLayers = {"Back", "Default"};
    engine::addDefaultServices(a, std::move(options));
    engine::Camera* cameraA = mainCamera(a);
    engine::Gui::setColor(engine::Color{1, 0, 0, 1});
    int traced = 0;
    // The sink holds traced by reference, so the counter has to outlive the emits that reach it.
    engine::Trace::setSink([&](std::string_view, std::initializer_list<engine::TraceField>) { ++traced; });
    EXPECT_TRUE(a.firstTime("a message"));
    EXPECT_FALSE(a.firstTime("a message"));

    {
        engine::World b; // current while it lives
        engine::addDefaultServices(b);
        EXPECT_EQ(engine::Screen::width(), 1920);
        EXPECT_EQ(engine::SortingLayers::names(), std::vector<std::string>{"Default"});
        EXPECT_EQ(engine::Camera::main(), nullptr);
        engine::Camera* cameraB = mainCamera(b);
        EXPECT_EQ(engine::Camera::main(), cameraB);
        EXPECT_EQ(engine::Gui::color(), engine::Color::white());
        EXPECT_FALSE(engine::Trace::enabled());
        // Should this reach the sink of world a, the final count would be 2 instead of 1.
        engine::Trace::emit("unseen", {});
        EXPECT_TRUE(b.firstTime("a message")) << "told again in another world";
    }

    EXPECT_EQ(engine::Screen::width(), 200);
    EXPECT_EQ(engine::Screen::height(), 100);
    // "Default" comes second in a's list, so its index is 1; in b's list of one it would be 0.
    EXPECT_EQ(engine::SortingLayers::indexOf("Default"), 1);
    EXPECT_EQ(engine::Camera::main(), cameraA);
    // Only a's own camera is listed, although b had one too.
    EXPECT_EQ(a.service<engine::RenderLists>().cameras().size(), 1u);
    EXPECT_EQ(engine::Gui::color(), (engine::Color{1, 0, 0, 1}));
    engine::Trace::emit("seen", {});
    EXPECT_EQ(traced, 1);
}

TEST(WorldServices, AWorldThatWasNotAssembledSaysWhatItLacks) {
    engine::World bare;
    engine::LogCapture log;
    mainCamera(bare);
    bare.createObject("Camera 2")->addComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), nullptr);
    EXPECT_EQ(log.errors("Main Camera: Camera.awake: this world has no engine::RenderLists: assemble it with "
                         "engine::addDefaultServices (engine/app/services.h)"),
              1u);
    EXPECT_EQ(log.errors(), 2u) << "each camera says so";
    // Asking for an absent service directly throws, while the cameras above log an error and carry
    // on.
    EXPECT_THROW(bare.service<engine::RenderLists>(), std::logic_error);
}

TEST(WorldServices, AssemblingAWorldTwiceIsABugOfOurs) {
    if (!engine::detail::assertionsFatal) GTEST_SKIP() << "release build: assertions log and carry on";
    // This style runs the test binary again for the dying child instead of only forking, which is
    // the dependable way when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::World world;
            engine::addDefaultServices(world);
            engine::addDefaultServices(world);
        },
        "a world's services are assembled once");
}

} // namespace
