// Sounds by need: long clips streamed from their files sound exactly as when decoded whole;
// short clips are decoded in the background or by the first press; broken long files are
// logged once and fall silent without stopping the mixer.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "audio_fixture.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioSource;

/// Writes `channels` interleaved channels, each a different tone over a little noise, so a
/// sample out of place anywhere shows.
void writeMulti(const fs::path& file, int channels, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<float> data(frames * static_cast<std::size_t>(channels));
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> n(-0.05f, 0.05f);
    // Channel c turns by 0.001 * (c + 2) radians a frame, and the factor 1 + 1e-5 * f keeps
    // raising the tone, so a block taken from the wrong place or channel does not match. The peak
    // is 0.3 + 0.05 = 0.35, well inside the range of -1 to 1.
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            data[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.3f * static_cast<float>(std::sin(0.001 * (c + 2) * static_cast<double>(f) * (1 + 1e-5 * f))) + n(noise);
    sf_writef_float(sf, data.data(), static_cast<sf_count_t>(frames));
    sf_close(sf);
}

struct Played {
    std::vector<float> out;
    bool streamed = false;
};

/// A world of its own with a headless output, the clip at `path` loaded with the given
/// threshold, and `play` run on a source of it; everything rendered comes back.
Played render(const fs::path& root, const std::string& path, double streamLongerThan,
           const std::function<void(engine::World&, engine::AudioSystem&, AudioSource&)>& play) {
    engine::Resources::setRoots({root});
    // The cache hands back one clip per path and the threshold takes effect at load, so the cache
    // has to be emptied and the threshold set before `load`; otherwise a second run on the same
    // path would get the first run's clip.
    AudioClip::clearCache();
    AudioClip::setStreamLongerThan(streamLongerThan);
    Played r;
    {
        engine::World world;
        engine::ServiceOptions services;
        services.input = services.physics = services.tweens = services.ui = false;
        services.audio = engine::AudioOutput::Loopback;
        auto* audio = engine::addDefaultServices(world, std::move(services)).audio;
        // Recording is on before the first step, so two runs with the same `play` line up from
        // their first frame.
        audio->setKeepSamples(true);
        auto* s = world.createObject("song")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = AudioClip::load(path);
        EXPECT_NE(s->clip, nullptr);
        if (!s->clip) return r;
        r.streamed = s->clip->streamed();
        world.stepFrames(1);
        play(world, *audio, *s);
        r.out = audio->renderedSamples();
    }
    AudioClip::setStreamLongerThan(AudioClip::kDefaultStreamLongerThan);
    AudioClip::clearCache();
    return r;
}

using Streaming = audio_test::AudioTest;

// Each case is rendered twice, with thresholds of 1000 seconds and 1 second. The 2.5 second files
// lie between them, so the first run decodes the clip whole and the second streams it. A new case
// needs a `play` that does the same on each run, or the outputs cannot be compared.
TEST_F(Streaming, ALongClipSoundsSampleForSampleAsWhenDecodedWhole) {
    writeMulti(dir / "sounds/mono.wav", 1, 2.5);
    writeMulti(dir / "sounds/stereo.wav", 2, 2.5);
    writeMulti(dir / "sounds/surround.wav", 5, 2.5);
    writeMulti(dir / "sounds/vorbis.ogg", 1, 2.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    struct Case {
        const char* name;
        const char* path;
        std::function<void(engine::World&, engine::AudioSystem&, AudioSource&)> play;
    } cases[] = {
        {"to its end", "sounds/mono", [](auto& w, auto&, auto& s) { s.play(); w.stepFrames(200); }},
        {"looping past its end twice, then stopped", "sounds/mono",
         [](auto& w, auto&, auto& s) {
             // At 60 frames a second 400 frames are about 6.7 seconds, so the 2.5 second clip
             // wraps at 2.5 and at 5.0 before the stop; the last ten frames would show samples
             // left over after it.
             s.loop = true;
             s.play();
             w.stepFrames(400);
             s.stop();
             w.stepFrames(10);
         }},
        {"bent while it loops", "sounds/mono",
         [](auto& w, auto&, auto& s) {
             s.loop = true;
             s.pitch = 1.37f;
             s.play();
             w.stepFrames(100);
             s.setPitch(0.71f);
             w.stepFrames(150);
             s.pitch = 2.9f; // written straight to the field, as a tween does
             w.stepFrames(100);
         }},
        {"restarted, stopped and played again", "sounds/mono",
         [](auto& w, auto&, auto& s) {
             // The restarts fall mid-clip, one second in and half a second after that, so anything
             // read ahead has to be dropped. The closing 200 frames, about 3.3 seconds, leave room
             // for the whole clip.
             s.play();
             w.stepFrames(60);
             s.restart();
             w.stepFrames(30);
             s.restart();
             s.restart(); // twice in one frame
             w.stepFrames(1);
             s.stop();
             w.stepFrames(30);
             s.play();
             w.stepFrames(200);
         }},
        {"five seconds in one render", "sounds/mono",
         [](auto&, auto& audio, auto& s) {
             // One call asks for 240000 frames, twice the clip's 120000, with no world frame in
             // between, so a stream cannot count on per-frame work to refill it.
             s.loop = true;
             s.play();
             audio.render(5 * 48000);
         }},
        {"destroyed while it loops", "sounds/mono",
         [](auto& w, auto&, auto& s) {
             s.loop = true;
             s.play();
             w.stepFrames(100);
             w.destroy(&s.gameObject());
             w.stepFrames(10);
         }},
        {"disabled and enabled", "sounds/mono",
         [](auto& w, auto&, auto& s) {
             s.loop = true;
             s.play();
             w.stepFrames(50);
             s.setEnabled(false);
             w.stepFrames(5);
             s.setEnabled(true);
             s.play();
             w.stepFrames(50);
         }},
        {"stereo", "sounds/stereo", [](auto& w, auto&, auto& s) { s.play(); w.stepFrames(200); }},
        {"five channels mixed down", "sounds/surround", [](auto& w, auto&, auto& s) { s.play(); w.stepFrames(200); }},
        {"compressed, looping", "sounds/vorbis",
         [](auto& w, auto&, auto& s) {
             // Vorbis loses detail, but both runs decode the same file, so exact equality can
             // still be asked for. The loop makes the decoder go back to the start in mid-stream.
             s.loop = true;
             s.play();
             w.stepFrames(400);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Played whole = render(dir, c.path, 1000.0, c.play);
        Played streamed = render(dir, c.path, 1.0, c.play);
        EXPECT_FALSE(whole.streamed);
        EXPECT_TRUE(streamed.streamed);
        ASSERT_EQ(whole.out.size(), streamed.out.size());
        ASSERT_GT(audio_test::rms(whole.out), 0.01) << "the case plays something";
        // Differences are counted and reported once instead of once per sample, and no tolerance
        // is allowed.
        std::size_t differ = 0;
        for (std::size_t i = 0; i < whole.out.size(); ++i) differ += whole.out[i] != streamed.out[i];
        EXPECT_EQ(differ, 0u) << "samples that differ, of " << whole.out.size();
    }
}

// The threshold of one second puts the 3.0 second clip on the streamed side and the 0.5 second
// clip on the decoded side. It is restored right after the loads, which works because a clip keeps
// the choice made when it was loaded.
TEST_F(Streaming, ALongClipIsNeverDecodedWhole) {
    AudioClip::setStreamLongerThan(1.0);
    writeMulti(dir / "sounds/long.wav", 1, 3.0);
    writeMulti(dir / "sounds/short.wav", 1, 0.5);
    auto longClip = AudioClip::load("sounds/long");
    auto shortClip = AudioClip::load("sounds/short");
    AudioClip::setStreamLongerThan(AudioClip::kDefaultStreamLongerThan);
    ASSERT_TRUE(longClip && shortClip);
    EXPECT_TRUE(longClip->streamed());
    EXPECT_NEAR(longClip->length(), 3.0, 1e-3) << "known from the header";
    EXPECT_FALSE(shortClip->streamed());
    AudioClip::finishBackgroundDecodes();
    EXPECT_TRUE(shortClip->decoded()) << "decoded in the background";
    // 0.5 seconds at 48000 frames a second, one channel.
    EXPECT_EQ(shortClip->samples().size(), 24000u);

    auto* s = makeSource("long", longClip);
    s->loop = true;
    s->play();
    world.stepFrames(240); // four seconds: round the loop once
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(longClip->decoded());
    EXPECT_TRUE(longClip->samples().empty()) << "no whole copy, not even once played";

    // Removed while it plays: the open file is read on, round the loop again, silently.
    engine::LogCapture log;
    // The second 240 frames cover seconds 4 to 8 and so the loop point at 6. The stream has to
    // rewind the file it holds open there; opening it again by path would fail.
    fs::remove(dir / "sounds/long.wav");
    world.stepFrames(240);
    EXPECT_TRUE(s->isPlaying());
    const auto& o = out();
    EXPECT_GT(audio_test::rms(std::vector<float>(o.end() - 2 * 48000, o.end())), 0.05);
    EXPECT_EQ(log.errors(), 0u);
}

TEST_F(Streaming, AShortClipPlayedBeforeItsDecodeSoundsInTheSameFrame) {
    // Not decoded in the background: the press has to.
    audio_test::writeSound(dir / "sounds/note.wav", audio_test::sine(440, 0.5));
    auto clip = AudioClip::load("sounds/note", AudioClip::Decode::WhenNeeded);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(AudioClip::load("sounds/note"), clip) << "one clip per path, whichever way it was asked for";
    auto* s = makeSource("note", clip);
    // The second load above asked with the default mode, yet it must not have queued a decode for
    // the shared clip; with nothing pending this call leaves it undecoded.
    AudioClip::finishBackgroundDecodes();
    world.stepFrames(3);
    EXPECT_FALSE(clip->decoded()) << "a frame's bookkeeping never decodes";
    // `out()` begins at this frame, while `startFrame` counts from the start of rendering. With 0
    // kept and a start at 2400, a first sound at index 2401 gives 2401 + 0 - 2400 = 1, the most
    // allowed; the slack is for a sine's first sample, which is zero.
    const auto kept = static_cast<long>(audio->keptFromFrame());
    s->play();
    EXPECT_TRUE(clip->uploadedTo(audio->device()));
    EXPECT_FALSE(clip->decoded()) << "the device's copy is the only one";
    const auto start = static_cast<long>(s->startFrame());
    EXPECT_EQ(start, static_cast<long>(audio->renderedFrames())) << "starts with the next rendered sample";
    world.stepFrames(1);
    EXPECT_LE(audio_test::firstSound(out()) + kept - start, 1);

    // A file spoilt between its load and its decode: one message at the first play, then
    // silence.
    audio_test::writeSound(dir / "sounds/spoilt.wav", audio_test::sine(440, 0.5));
    auto spoilt = AudioClip::load("sounds/spoilt", AudioClip::Decode::WhenNeeded);
    ASSERT_NE(spoilt, nullptr);
    std::ofstream(dir / "sounds/spoilt.wav", std::ios::binary | std::ios::trunc) << "RIFF junk, not a sound";
    engine::LogCapture log;
    auto* t = makeSource("spoilt", spoilt);
    for (int i = 0; i < 3; ++i) {
        t->play();
        world.stepFrames(2);
    }
    EXPECT_EQ(log.errors("spoilt.wav"), 1u);
    EXPECT_FALSE(spoilt->decoded());
}

// Each case loads its file while it is good, then spoils it before or during play. The clip lasts
// 6 seconds and each stretch of 400 frames about 6.7, so playback has time to run past the damage
// before the tail is checked for exact silence.
TEST_F(Streaming, ABrokenLongFileIsLoggedOnceAndFallsSilent) {
    AudioClip::setStreamLongerThan(1.0);
    struct Case {
        const char* name;
        bool loop;
        std::function<void(const fs::path&)> breakIt; // after the load, before the play
        std::function<void(const fs::path&)> midway;  // while it plays
    } cases[] = {
        {"cut short while it plays", false, nullptr,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
        {"cut short while it loops", true, nullptr,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
        {"removed before it plays", true, [](const fs::path& f) { fs::remove(f); }, nullptr},
        {"replaced by junk before it plays", true,
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "RIFF junk, not a sound"; },
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A path per case, as clips are cached by path and a later case would otherwise meet the
        // spoilt clip of an earlier one.
        const std::string path = "sounds/broken" + std::to_string(n++);
        const fs::path file = dir / (path + ".wav");
        writeMulti(file, 1, 6.0);
        auto clip = AudioClip::load(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->streamed());
        engine::LogCapture log;
        if (c.breakIt) c.breakIt(file);
        auto* s = makeSource(path, clip);
        s->loop = c.loop;
        audio->clearRenderedSamples();
        s->play();
        // 20 frames are a third of a second, while a 6 second file cut to a third still holds
        // about 2 seconds, so the cut falls ahead of what has been heard.
        world.stepFrames(20);
        if (c.midway) c.midway(file);
        world.stepFrames(400);
        s->play(); // and again: no second message
        world.stepFrames(400);
        EXPECT_EQ(log.errors(), 1u);
        EXPECT_EQ(log.errors(file.filename().string()), 1u) << "names the file";
        // Silent at the end: whatever was read has played out.
        const auto& o = out();
        std::vector<float> tail(o.end() - 2 * 48000, o.end());
        EXPECT_EQ(audio_test::rms(tail), 0.0);
        // The source goes before the next case, so a looping one cannot sound into that case's
        // output.
        world.destroy(&s->gameObject());
        world.stepFrames(2);
    }
    AudioClip::setStreamLongerThan(AudioClip::kDefaultStreamLongerThan);
}

} // namespace
