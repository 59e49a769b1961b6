/*
 * Checks how a resource path without an extension becomes a clip: which file is picked, when the
 * result is shared, and what a failed load returns and logs. Files are written under the fixture's
 * folder first, then loaded by path.
 */
#include <fstream>

#include "audio_fixture.h"
#include "engine/core/log.h"

using namespace engine;
using audio_test::AudioTest;

namespace {

using ClipLoading = AudioTest;

TEST_F(ClipLoading, ReadsFormatAndLengthAndSharesOneClipPerPath) {
    // The rate goes to both calls because the file stores only what writeSound is told: 22050
    // samples at 44100 Hz last 0.5 s.
    audio_test::writeSound(dir / "sounds/guitar/string_0.wav", audio_test::sine(440, 0.5, 0.5f, 44100), 44100);
    auto clip = AudioClip::load("sounds/guitar/string_0");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "string_0");
    EXPECT_EQ(clip->resourcePath(), "sounds/guitar/string_0");
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 0.5, 1e-3);
    EXPECT_EQ(AudioClip::load("sounds/guitar/string_0"), clip) << "loaded once and shared";
}

TEST_F(ClipLoading, FallsBackToOggAndPrefersWav) {
    audio_test::writeSound(dir / "sounds/song.ogg", audio_test::sine(440, 0.25), 48000,
                           SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto ogg = AudioClip::load("sounds/song");
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(ogg->length(), 0.25, 0.01);

    // The lengths tell which file was chosen: 0.75 s means the .wav, 0.25 s the .ogg. Both hold
    // WAV data here, as writeSound takes the format from its argument and not from the extension.
    audio_test::writeSound(dir / "sounds/both.ogg", audio_test::sine(440, 0.25));
    audio_test::writeSound(dir / "sounds/both.wav", audio_test::sine(440, 0.75));
    auto both = AudioClip::load("sounds/both");
    ASSERT_NE(both, nullptr);
    EXPECT_NEAR(both->length(), 0.75, 1e-3);
}

TEST_F(ClipLoading, MissingOrBrokenFilesGiveNullAndAnError) {
    std::filesystem::create_directories(dir / "sounds");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load.
    std::ofstream(dir / "sounds/broken.wav") << "RIFF but not really a sound file";
    std::ofstream(dir / "sounds/empty.wav");
    struct Case {
        const char* path;
        const char* logged;
    } cases[] = {{"sounds/none", "sounds/none"}, {"sounds/broken", "broken.wav"}, {"sounds/empty", "empty.wav"},
                 {"../escape", "../escape"}};
    for (const auto& c : cases) {
        // A fresh capture for each case keeps one path's error out of the next one's count.
        LogCapture log;
        EXPECT_EQ(AudioClip::load(c.path), nullptr) << c.path;
        EXPECT_EQ(log.errors(c.logged), 1u) << c.path;
    }
}

TEST_F(ClipLoading, AClipLoadedAfterAFailureIsFound) {
    {
        LogCapture quiet;
        EXPECT_EQ(AudioClip::load("sounds/late"), nullptr);
    }
    audio_test::writeSound(dir / "sounds/late.wav", audio_test::sine(440, 0.1));
    EXPECT_NE(AudioClip::load("sounds/late"), nullptr) << "failures are not cached";
}

} // namespace
