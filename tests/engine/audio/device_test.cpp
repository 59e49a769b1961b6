// A real device output, driven by SDL's audio thread on its dummy driver (set for every
// test program): it asks for periods at the pace of a sound card and makes no noise.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>


#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

TEST(AudioDevice, OpensWithTheConfiguredLowLatencyPeriod) {
    LogCapture log;
    World world;
    AudioSettings settings;
    settings.periodFrames = 128;
    settings.periods = 2;
    auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device, settings);
    ASSERT_TRUE(audio->hasOutput());
    EXPECT_EQ(audio->sampleRate(), 48000);
    EXPECT_EQ(audio->devicePeriodFrames(), 128);
    EXPECT_EQ(audio->periodSamples(), 128);
    EXPECT_EQ(log.count(LogLevel::Info, "period about"), 1u);
    world.stepFrames(3);
    EXPECT_EQ(audio->renderedFrames(), 0u) << "a device mixes by itself; nothing is rendered into memory";
}

// The device goes through the same mix stage as the headless output: three loud sources
// in phase are held at the limiter's ceiling there too.
TEST(AudioDevice, MixesThroughTheSameLimiter) {
    World world;
    auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device);
    ASSERT_TRUE(audio->hasOutput());
    std::vector<std::int16_t> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * 220.0 * double(i) / 48000.0));
    auto clip = std::make_shared<AudioClip>("tone", "test/tone", std::move(tone), 1, 48000);
    for (int i = 0; i < 3; ++i) {
        auto* s = world.createObject("s")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->play();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio->limiter().maxReductionDb() == 0.0f && std::chrono::steady_clock::now() < until) {
        world.stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(audio->mixedFrames(), 0u) << "the device's audio thread mixed";
    EXPECT_NEAR(audio->limiter().maxReductionDb(), 20 * std::log10(1.465f / std::pow(10.0f, -1.0f / 20)), 0.2);
    EXPECT_LE(audio->limiter().outputPeak(), std::pow(10.0f, MasterLimiter::kCeilingDb / 20.0f) + 1e-6f);
}
