// The press path of an instrument key must not allocate: the dispatcher's poll of the
// frame's touches and their conversion by the main camera, the dispatch of began, moved and
// ended events to every key, each key's ray cast, the picture swap, the note restart on the
// headless output, the editor-wired press event (calls into other components, with and
// without an argument, as a scene wires them) and the particle burst.

#include <gtest/gtest.h>

#include "engine/app/register_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "src/minigames/guitar/game_controller_guitar.h"
#include "src/register.h"
#include "support/key_rig.h"
#include "tests/support/allocation_counter.h"

using engine::TouchPhase;
using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

class InstrumentKeyPress : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::registerEngineTypes();
        registerSystemTypes();
    }

    InstrumentKeyPress() : rig(w) {
        w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        // What the press event calls: a chime's source (no argument) and an instrument
        // sound of the guitar (an int argument).
        chime = w.world.createObject("Chime")->addComponent<engine::AudioSource>();
        chime->playOnAwake = false;
        chime->clip = makeNote("chime", 0.2f);
        engine::GameObject* g = w.world.createObject("Guitar");
        guitar = g->addComponent<GameControllerGuitar>();
        guitar->audioSourceInstrument = w.world.createObject("Instrument")->addComponent<engine::AudioSource>();
        guitar->audioSourceInstrument->playOnAwake = false;
        guitar->audioClipsInstrument = {makeNote("bell", 0.2f)};

        for (int i = 0; i < 6; ++i) {
            InstrumentKey* k = rig.key("String" + std::to_string(i), {15.0f + 20.0f * i, 50.0f});
            k->onPressBegan.addCall({&chime->gameObject(), "AudioSource", "play", false, {}});
            k->onPressBegan.addCall({g, "GameControllerGuitar", "playInstrument", true, engine::Value(0)});
            keys.push_back(k);
        }
        w.frame();
    }

    TouchWorld w;
    KeyRig rig;
    engine::AudioSource* chime = nullptr;
    GameControllerGuitar* guitar = nullptr;
    std::vector<InstrumentKey*> keys;
};

TEST_F(InstrumentKeyPress, AllocatesNothing) {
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
    chime->stop();
    guitar->audioSourceInstrument->stop();
    rig.burst->stop();

    allocation_counter::start();
    slide();
    slide();
    const long allocations = allocation_counter::stop();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(rig.presses.size(), 2u * 7u); // six strings slid across, then the first again
    // The wired calls ran on every press.
    EXPECT_TRUE(chime->isPlaying());
    EXPECT_TRUE(guitar->audioSourceInstrument->isPlaying());
    EXPECT_TRUE(rig.burst->isPlaying());
}

// The same through the dispatcher's own poll: the frame's touch list read and converted to
// world units by the main camera, several fingers in one frame.
TEST_F(InstrumentKeyPress, PollingTheFramesTouchesAllocatesNothing) {
    w.frame({touchAt(0, {15, 50}, TouchPhase::Began), touchAt(1, {75, 50}, TouchPhase::Began),
             touchAt(0, {15, 50}, TouchPhase::Ended), touchAt(1, {190, 90}, TouchPhase::Ended)});
    rig.presses.clear();
    rig.presses.reserve(64);

    allocation_counter::start();
    for (int i = 0; i < 4; ++i) rig.handler->update();
    const long allocations = allocation_counter::stop();
    EXPECT_EQ(allocations, 0);
    // Each poll: finger 0 presses String0, finger 1 presses String3, then both lift (finger 1
    // off the strings): each key lets its own finger go.
    EXPECT_EQ(rig.presses.size(), 4u * 2u);
    EXPECT_FALSE(keys[0]->isTouch());
    EXPECT_FALSE(keys[3]->isTouch());
}

} // namespace
