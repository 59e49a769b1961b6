// The press path of an instrument key must not allocate: the dispatch of began, moved and
// ended events to every key, each key's ray cast, the picture swap, the note restart on the
// headless output and the particle burst. This executable counts every global allocation.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "support/key_rig.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using engine::TouchPhase;
using testing_support::KeyRig;
using testing_support::TouchWorld;

namespace {

TEST(InstrumentKeyPress, AllocatesNothing) {
    TouchWorld w;
    w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
    KeyRig rig(w);
    std::vector<InstrumentKey*> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(rig.key("String" + std::to_string(i), {15.0f + 20.0f * i, 50.0f}));
    w.frame();

    TouchHandler* h = rig.handler;
    auto slide = [&] {
        h->HandleTouch(0, {15, 50}, TouchPhase::Began);
        for (int i = 1; i < 6; ++i) h->HandleTouch(0, {15.0f + 20.0f * i, 50.0f}, TouchPhase::Moved);
        h->HandleTouch(1, {15, 50}, TouchPhase::Began);
        h->HandleTouch(1, {190, 90}, TouchPhase::Moved); // off every key
        h->HandleTouch(0, {115, 50}, TouchPhase::Ended);
    };
    slide(); // warm-up: first plays may set up voices and pools
    w.frame();
    rig.presses.clear();
    rig.presses.reserve(64);

    counting = true;
    slide();
    slide();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(rig.presses.size(), 2u * 7u); // six strings slid across, then the first again
}

} // namespace
