/*
 * Checks what the in-memory output renders, how that is recorded to WAV, and what sources do when
 * no sound comes out. The fixture tests step the world, then compare block sizes, frame counters
 * and kept samples, or read the recording back through libsndfile. The later tests build their own
 * worlds and sound folders, so they set the resource roots and empty the clip cache themselves.
 * There the worlds live in an inner scope, which ends before the cache is cleared and the folder
 * removed.
 */
#include <ostream>
#include "audio_fixture.h"
#include "engine/core/log.h"

using namespace engine;
using audio_test::AudioTest;

namespace {

using Output = AudioTest;

TEST_F(Output, RendersExactlyEachFramesShareOfSamples) {
    std::vector<std::size_t> blocks;
    // Only block lengths are noted, so the vector shows both how many frames a step renders and
    // that a step arrives as one block.
    audio->setCapture([&](const float*, std::size_t frames) { blocks.push_back(frames); });
    world.stepFrames(3, 1.0 / 60);
    EXPECT_EQ(blocks, (std::vector<std::size_t>{800, 800, 800}));

    blocks.clear();
    world.stepFrames(3, 1.0 / 90); // 533.33 frames each: the fractions carry over
    // 48000 / 90 gives running totals of 533.33, 1066.67 and 1600; taking whole frames of each
    // yields 533, 533 and then 534.
    EXPECT_EQ(blocks, (std::vector<std::size_t>{533, 533, 534}));
    EXPECT_EQ(audio->renderedFrames(), 2400u + 1600u);
    EXPECT_EQ(out().size(), 2 * audio->renderedFrames());
    EXPECT_EQ(audio->periodSamples(), 256);
    EXPECT_EQ(audio->sampleRate(), 48000);
}

TEST_F(Output, StaysInStepWithGameTimeOverALongRun) {
    // The run renders 57.6 million stereo frames, about 460 MB as floats, so the samples are not
    // kept.
    audio->setKeepSamples(false);
    const std::uint64_t before = audio->renderedFrames();
    world.stepFrames(20 * 60 * 60, 1.0 / 60); // twenty minutes
    // Equality is exact on purpose: 1/60 has no exact binary form, and a rounding error that built
    // up over 72000 steps would show here as a missing or extra frame.
    EXPECT_EQ(audio->renderedFrames() - before, 20ull * 60 * 60 * 800);
}

TEST_F(Output, RecordsEveryRenderedSampleToAWavFile) {
    auto* s = makeSource("a", makeClip("sounds/a", audio_test::sine(440, 1.0)));
    auto file = dir / "out.wav";
    auto file16 = dir / "out16.wav";
    world.stepFrames(1);
    ASSERT_TRUE(audio->startRecording(file));
    // Clearing directly after the recording starts makes the kept samples and the file begin at
    // the same frame, which the comparison below relies on.
    audio->clearRenderedSamples();
    s->play();
    world.stepFrames(4);
    {
        // The header is kept current while recording, so a killed run leaves a whole file.
        SF_INFO live{};
        SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &live);
        ASSERT_NE(sf, nullptr);
        EXPECT_EQ(live.frames, 4 * 800);
        sf_close(sf);
    }
    audio->stopRecording();
    EXPECT_FALSE(audio->isRecording());
    ASSERT_TRUE(audio->startRecording(file16, WavSampleFormat::Pcm16));
    world.stepFrames(2);
    audio->stopRecording();

    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    ASSERT_EQ(info.frames, 4 * 800);
    std::vector<float> read(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(sf, read.data(), info.frames);
    sf_close(sf);
    // The kept samples also hold the two frames rendered for the second recording: 9600 values
    // against the file's 6400, so only the front part is compared.
    std::vector<float> kept(out().begin(), out().begin() + static_cast<std::ptrdiff_t>(read.size()));
    EXPECT_EQ(read, kept);
    // Two silent buffers would also be equal; this makes sure the tone was really recorded.
    EXPECT_GT(audio_test::rms(read), 0.1);

    SF_INFO info16{};
    sf = sf_open(file16.c_str(), SFM_READ, &info16);
    ASSERT_NE(sf, nullptr);
    EXPECT_EQ(info16.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(info16.frames, 2 * 800);
    sf_close(sf);
}

TEST_F(Output, ARecordingThatCannotBeCreatedIsLogged) {
    LogCapture log;
    EXPECT_FALSE(audio->startRecording(dir / "no/such/folder/out.wav"));
    EXPECT_EQ(log.errors("out.wav"), 1u);
    // Stepping on after the refusal checks that rendering does not depend on a recording having
    // started.
    world.stepFrames(2);
}

// Without sound (a device that does not open, an explicitly silent output, or no audio
// service at all) everything keeps running and isPlaying follows the clip's length.
struct SilentCase {
    // Also used as the gtest parameter name and in the folder name, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    int kind; // 0 failing device, 1 output None, 2 no AudioSystem
};
// How gtest names the parameter in its listings (instead of the struct's bytes).
inline void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentOutput : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentOutput, SourcesKeepTheirStateAndNothingCrashes) {
    auto dir = std::filesystem::temp_directory_path() / (std::string("tinyband-audio-silent-") + GetParam().name);
    audio_test::writeSound(dir / "sounds/a.wav", audio_test::sine(440, 0.25));
    Resources::setRoots({dir});
    AudioClip::clearCache();
    {
        // Declared before the world so that it already listens while the system is added and the
        // device fails to open.
        LogCapture log;
        World world;
        AudioSystem* audio = nullptr;
        if (GetParam().kind == 0)
            audio = world.addSystem<AudioSystem>(AudioOutput::Device, AudioSettings{}, "no such sound device");
        if (GetParam().kind == 1) audio = world.addSystem<AudioSystem>(AudioOutput::None);
        if (audio) {
            EXPECT_FALSE(audio->hasOutput());
        }
        if (GetParam().kind == 0) {
            // A machine without a working sound card is no fault: a warning, once.
            EXPECT_EQ(log.count(LogLevel::Warning, "sound device"), 1u) << "logged once";
            EXPECT_EQ(log.errors(), 0u);
        }

        auto* s = world.createObject("a")->addComponent<AudioSource>();
        s->clip = AudioClip::load("sounds/a");
        ASSERT_NE(s->clip, nullptr);
        s->pitch = 0.5f; // 0.5 s at half speed
        s->play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->startFrame(), -1);
        // The two checks bracket the end at 0.25 / 0.5 = 0.5 s: 27 steps fall just short of it and
        // 31 pass it.
        world.stepFrames(27); // 0.45 s
        EXPECT_TRUE(s->isPlaying());
        world.stepFrames(4); // 0.52 s
        EXPECT_FALSE(s->isPlaying());

        s->loop = true;
        s->play();
        s->setVolume(0.3f);
        // One second is twice the slowed clip's length, so only looping can keep the source
        // playing.
        world.stepFrames(60);
        EXPECT_TRUE(s->isPlaying());
        s->stop();
        EXPECT_FALSE(s->isPlaying());
        if (audio) {
            EXPECT_FALSE(audio->startRecording(dir / "x.wav"));
            // Even a direct request to render must leave the frame counter at zero when there is
            // no output.
            audio->render(800);
            EXPECT_EQ(audio->renderedFrames(), 0u);
        }
    }
    // The cache outlives a test, so clearing it keeps a later load of the same path from finding
    // this folder's clip.
    AudioClip::clearCache();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Audio, SilentOutput,
                         ::testing::Values(SilentCase{"FailingDevice", 0}, SilentCase{"OutputNone", 1},
                                           SilentCase{"NoAudioSystem", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioWorlds, TwoWorldsWithTheirOwnOutputsDoNotMix) {
    auto dir = std::filesystem::temp_directory_path() / "tinyband-audio-two-worlds";
    audio_test::writeSound(dir / "sounds/a.wav", audio_test::sine(440, 1.0));
    Resources::setRoots({dir});
    AudioClip::clearCache();
    auto clip = AudioClip::load("sounds/a");
    {
        World first;
        auto* a = first.addSystem<AudioSystem>();
        a->setKeepSamples(true);
        {
            World second;
            auto* b = second.addSystem<AudioSystem>();
            b->setKeepSamples(true);
            auto* s = second.createObject("s")->addComponent<AudioSource>();
            s->clip = clip;
            s->play();
            second.stepFrames(2);
            EXPECT_GT(audio_test::rms(b->renderedSamples()), 0.1);
        }
        // The clip outlived the second world's device; it is uploaded again here.
        auto* s = first.createObject("s")->addComponent<AudioSource>();
        s->clip = clip;
        first.stepFrames(2);
        EXPECT_LT(audio_test::rms(a->renderedSamples()), 1e-6);
        s->play();
        first.stepFrames(2);
        // The kept samples still include the two silent frames from before, which lowers the RMS
        // by a factor of about 1.4; hence a lower bound than for the second world.
        EXPECT_GT(audio_test::rms(a->renderedSamples()), 0.05);
    }
    AudioClip::clearCache();
    std::filesystem::remove_all(dir);
}

} // namespace
