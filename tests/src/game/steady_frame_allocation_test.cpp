// A steady frame of the game screen's guitar, with ten fingers sliding over the strings,
// allocates next to nothing: the whole frame through the application (input, touch
// dispatch, the keys' presses and sounds, sparkles, the UI's pointers, sorting and drawing
// lists, audio mixing), counted after a warm-up.

#include <gtest/gtest.h>

#include <unistd.h>

#include "bench/guitar_fingers.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "src/game/instrument_key.h"
#include "src/register.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(SteadyGuitarFrame, TenFingersAllocateAlmostNothing) {
    engine::registerEngineTypes();
    registerSystemTypes();
    engine::Log::setEcho(false);
    const bench::fs::path dir =
        bench::fs::temp_directory_path() / ("tinyband-steady-frame-" + std::to_string(::getpid()));
    bench::fs::create_directories(dir);
    Game::startMinigame = "guitar";
    constexpr int warmup = 120, measured = 120;
    bench::writeScript(dir / "fingers.json", bench::tenFingers(2, warmup + measured));
    auto options = bench::baseOptions(warmup + measured + 1, dir);
    options.touchScript = dir / "fingers.json";
    long allocations = -1;
    long held = 0;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (!before && frame == 1)
            for (auto* handler : world.componentsOf<TouchHandler>()) handler->multitouch = true;
        if (before && frame == warmup + 1) allocation_counter::start();
        if (!before && frame == warmup + measured) allocations = allocation_counter::stop();
        if (!before && frame == warmup + measured) // after the count: which keys are held now
            for (auto* key : world.componentsOf<InstrumentKey>()) held += key->isTouch() ? 1 : 0;
    };
    engine::Application app(std::move(options));
    ASSERT_EQ(app.run(), 0);
    bench::fs::remove_all(dir);
    ASSERT_GE(allocations, 0);
    ASSERT_GT(held, 0); // the fingers were on the guitar's strings
    // None today; sixteen a frame before the drawing lists, the cameras and the UI's hover
    // lists were reused and a note stopped making the first-visit funnel. At most one in ten
    // frames, so that a pool that grows now and then does not fail it.
    EXPECT_LE(allocations, measured / 10) << double(allocations) / measured << " allocations a frame";
}

} // namespace
