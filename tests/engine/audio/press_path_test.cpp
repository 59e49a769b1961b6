#include "allocation_counter.h"
#include "audio_fixture.h"

using namespace engine;

namespace {

using PressPath = audio_test::AudioTest;

TEST_F(PressPath, RestartingANoteAllocatesNothing) {
    auto* a = makeSource("a", makeClip("sounds/a", audio_test::sine(440, 0.5)));
    auto* b = makeSource("b", makeClip("sounds/b", audio_test::sine(660, 0.5)));
    world.stepFrames(1); // the clips reach the mixer at the end of the frame they were set in
    allocation_counter::count = 0;
    allocation_counter::counting = true;
    for (int i = 0; i < 10; ++i) {
        a->stop();
        a->play();
        b->play();
        b->setPitch(0.8f);
        (void)a->isPlaying();
    }
    allocation_counter::counting = false;
    EXPECT_EQ(allocation_counter::count.load(), 0);
    world.stepFrames(1);
    EXPECT_GT(audio_test::rms(out()), 0.1);
}

} // namespace
