// Faults of the outside world: a sound output that goes away mid-run, sound files that are
// missing, not files or cut short.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "audio_fixture.h"
#include "engine/core/log.h"

namespace {

using Faults = audio_test::AudioTest;
using audio_test::writeSound;
namespace fs = std::filesystem;

TEST_F(Faults, AnOutputThatGoesAwayLeavesTheWorldSilentAndRunning) {
    auto* a = makeSource("a", makeClip("sounds/a", audio_test::sine(440, 2.0)));
    a->loop = true;
    a->play();
    world.stepFrames(5);
    ASSERT_GE(audio_test::firstSound(out()), 0);

    engine::LogCapture log;
    audio->loseOutput("the sound device was disconnected");
    audio->loseOutput("again"); // already gone: nothing more
    EXPECT_FALSE(audio->hasOutput());
    EXPECT_EQ(log.errors(), 1u) << "one message";
    EXPECT_EQ(log.errors("going on without sound"), 1u);

    // Everything a toy does with sound still works, silently.
    a->play();
    a->stop();
    a->play();
    auto* b = makeSource("b", engine::AudioClip::load("sounds/a"));
    b->play();
    b->pitch = 1.5f;
    world.stepFrames(30);
    world.destroy(&a->gameObject());
    world.stepFrames(2);
    EXPECT_EQ(log.errors(), 1u);
}

TEST_F(Faults, SoundFilesThatAreMissingNotFilesOrCutShortAreRefusedOnce) {
    std::vector<float> samples = audio_test::sine(440, 0.5);
    writeSound(dir / "sounds/whole.wav", samples);
    fs::create_directories(dir / "sounds");
    {
        // The same file cut in the middle of its header, and in the middle of its samples.
        std::ifstream in(dir / "sounds/whole.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir / "sounds/header.wav", std::ios::binary) << bytes.substr(0, 20);
        std::ofstream(dir / "sounds/half.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ofstream(dir / "sounds/noise.wav", std::ios::binary) << "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk";
    }
    ASSERT_EQ(::mkfifo((dir / "sounds/fifo.wav").c_str(), 0600), 0);
    fs::create_directories(dir / "sounds/folder.wav");
    for (const char* path : {"sounds/gone", "sounds/header", "sounds/noise", "sounds/fifo", "sounds/folder"}) {
        SCOPED_TRACE(path);
        engine::LogCapture log;
        EXPECT_EQ(engine::AudioClip::load(path), nullptr);
        EXPECT_EQ(engine::AudioClip::load(path), nullptr);
        EXPECT_LE(log.errors(), 1u) << "at most one message per file";
        auto* s = makeSource(path, nullptr);
        s->play(); // no clip: silent, no crash
        world.stepFrames(2);
    }
    // Cut in its samples: what is there plays.
    auto half = engine::AudioClip::load("sounds/half");
    if (half) {
        auto* s = makeSource("half", half);
        s->play();
        world.stepFrames(10);
        EXPECT_GE(audio_test::firstSound(out()), 0);
    }
}

} // namespace
