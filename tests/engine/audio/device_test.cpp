// A real device output, driven by SDL's audio thread on its dummy driver (set for every
// test program): it asks for periods at the pace of a sound card and makes no noise.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio_fixture.h"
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
    auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device, settings);
    ASSERT_TRUE(audio->hasOutput());
    EXPECT_EQ(audio->sampleRate(), 48000);
    EXPECT_EQ(audio->devicePeriodFrames(), 128);
    EXPECT_EQ(audio->periodSamples(), 128);
    EXPECT_EQ(log.count(LogLevel::Info, "periods of 128 frames asked for"), 1u);
    world.stepFrames(3);
    EXPECT_EQ(audio->renderedFrames(), 0u) << "a device mixes by itself; nothing is rendered into memory";

    // What the device really does is measured from its first calls (a third of a second at
    // 128 frames a call) and told once.
    for (int i = 0; i < 1000 && !audio->deviceTiming(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.stepFrames(1);
    }
    const auto timing = audio->deviceTiming();
    ASSERT_TRUE(timing) << "the device's calls were never measured";
    EXPECT_EQ(timing->callbackFrames, 128);
    EXPECT_GE(timing->periodFrames, 128);
    EXPECT_GT(timing->periodMs, 0.0);
    EXPECT_DOUBLE_EQ(timing->latencyMs, 1000.0 * (2 * timing->periodFrames + 128) / 48000.0);
    world.stepFrames(3);
    EXPECT_EQ(log.count(LogLevel::Info, "output latency about"), 1u);
}

// A machine without a sound card (or none that opens) is a normal state of a desktop: one
// warning, no error, and the toy runs silent.
TEST(AudioDevice, WithoutASoundCardItWarnsOnceAndRunsSilent) {
    struct Case {
        const char* driver;
        const char* device;
        const char* says;
    } cases[] = {
        {"no-such-driver", "", "no sound output on this machine"},
        {"dummy", "no such card", "cannot open the sound device \"no such card\""},
    };
    const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    for (const Case& c : cases) {
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        LogCapture log;
        {
            World world;
            auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device, AudioSettings{}, c.device);
            EXPECT_FALSE(audio->hasOutput()) << c.driver;
            world.stepFrames(2);
        }
        EXPECT_EQ(log.count(LogLevel::Warning, c.says), 1u) << c.driver;
        EXPECT_EQ(log.count(LogLevel::Warning, "running silent"), 1u) << c.driver;
        EXPECT_EQ(log.errors(), 0u) << c.driver;
    }
    ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

// The device goes through the same mix stage as the headless output: three loud sources
// together are held at the limiter's ceiling there too. The device's thread may mix between
// two of the three starts, so the tone is a square wave: whatever the sources' offsets, the
// three meet at the full sum in part of every cycle.
TEST(AudioDevice, MixesThroughTheSameLimiter) {
    World world;
    auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device);
    ASSERT_TRUE(audio->hasOutput());
    std::vector<std::int16_t> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(std::sin(2 * 3.14159265358979 * 220.0 * double(i) / 48000.0) >= 0 ? 16000 : -16000);
    auto clip = std::make_shared<AudioClip>("tone", "test/tone", std::move(tone), 1, 48000);
    for (int i = 0; i < 3; ++i) {
        auto* s = world.createObject("s")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->play();
    }
    const float expected = 20 * std::log10(1.465f / std::pow(10.0f, -1.0f / 20));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio->limiter().maxReductionDb() < expected - 0.1f && std::chrono::steady_clock::now() < until) {
        world.stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(audio->mixedFrames(), 0u) << "the device's audio thread mixed";
    EXPECT_NEAR(audio->limiter().maxReductionDb(), expected, 0.2);
    EXPECT_LE(audio->limiter().outputPeak(), std::pow(10.0f, MasterLimiter::kCeilingDb / 20.0f) + 1e-6f);
}

// A long clip streams to the device from the main loop's frames. Frames that stall longer
// than its queue lasts let the voice run dry; it goes on where it stopped at the next frame
// and is heard to its end, not cut at the stall.
TEST(AudioDevice, AStreamedClipOutlastsAStalledMainLoop) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tinyband-device-stream-" + std::to_string(::getpid()) + ".wav");
    audio_test::writeSound(file, audio_test::sine(330.0, 2.0, 0.3f));
    AudioClip::setStreamLongerThan(1.0);
    auto clip = AudioClip::loadFile(file, "test/long");
    AudioClip::setStreamLongerThan(AudioClip::kDefaultStreamLongerThan);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->streamed());
    {
        World world;
        auto* audio = world.addSystem<AudioSystem>(AudioOutput::Device);
        ASSERT_TRUE(audio->hasOutput());
        auto* s = world.createObject("song")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->play();
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto frame = [&] {
            world.stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        };
        while (Clock::now() - start < std::chrono::milliseconds(500)) frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the queue holds about 1 s
        EXPECT_TRUE(s->isPlaying()) << "ran dry, not ended";
        while (s->isPlaying() && Clock::now() - start < std::chrono::seconds(8)) frame();
        const double heard = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_GT(heard, 2.2) << "the whole clip played, with the stall's gap in it";
        EXPECT_LT(heard, 6.0);
    }
    std::filesystem::remove(file);
}
