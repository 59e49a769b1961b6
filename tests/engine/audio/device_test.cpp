// A real device output on the mixer's silent backend, in a program of its own: the mixer
// reads its configuration once per process, at the first device it opens, so nothing
// else may open one before this test does.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

TEST(AudioDevice, OpensWithTheConfiguredLowLatencyPeriod) {
    // The silent backend honours the period settings like a sound card and makes no noise.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::unsetenv("ALSOFT_CONF");
    LogCapture log;
    World world;
    AudioSettings settings;
    settings.periodFrames = 128;
    settings.periods = 2;
    auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device, settings);
    ASSERT_TRUE(audio->hasOutput());
    EXPECT_EQ(audio->sampleRate(), 48000);
    // The mixer's own default is over 1000 frames; the configuration brings it down.
    EXPECT_NEAR(audio->devicePeriodFrames(), 128, 2);
    EXPECT_EQ(audio->periodSamples(), 128);
    EXPECT_EQ(log.count(LogLevel::Info, "period about"), 1u);
    world.stepFrames(3);
    EXPECT_EQ(audio->renderedFrames(), 0u) << "a device mixes by itself; nothing is rendered into memory";
}
