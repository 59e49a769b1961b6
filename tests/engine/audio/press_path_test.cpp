#include "audio_fixture.h"
#include "tests/support/allocation_counter.h"

using namespace engine;

namespace {

using PressPath = audio_test::AudioTest;

TEST_F(PressPath, RestartingANoteAllocatesNothing) {
    auto* a = makeSource("a", makeClip("sounds/a", audio_test::sine(440, 0.5)));
    auto* b = makeSource("b", makeClip("sounds/b", audio_test::sine(660, 0.5)));
    // Decoded in the background, the clips reach the mixer at the end of the next frame.
    AudioClip::finishBackgroundDecodes();
    world.stepFrames(1);
    allocation_counter::start();
    for (int i = 0; i < 10; ++i) {
        a->stop();
        a->play();
        b->play();
        b->setPitch(0.8f);
        (void)a->isPlaying();
    }
    EXPECT_EQ(allocation_counter::stop(), 0);
    world.stepFrames(1);
    EXPECT_GT(audio_test::rms(out()), 0.1);
}

} // namespace
