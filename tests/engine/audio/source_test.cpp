/*
 * Plays clips through the mixer into a sample buffer and measures what came out: level by RMS,
 * pitch by frequency, start by the first audible sample. Sources are played, stopped or changed
 * between steps, and world.stepFrames then renders 800 output frames per engine frame. The buffer
 * keeps growing across steps, so a test either counts its windows from the start, as in 3 *
 * kFrame, or clears the buffer first and counts from zero. Some windows skip the opening engine
 * frame or mixing step, where an earlier sound or level may still be fading.
 */
#include "audio_fixture.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"

using namespace engine;
using audio_test::AudioTest;
using audio_test::left;

namespace {

constexpr std::size_t kFrame = 800; // output frames per 1/60 s frame at 48 kHz

using Playback = AudioTest;

// Both startFrame and firstSound count output frames from the start of the buffer, so their
// difference is the delay: played after three steps, the source records frame 2400, and sound must
// appear less than one mixer period later.
TEST_F(Playback, SoundStartsWithinOnePeriodOfPlay) {
    auto* s = makeSource("key", makeClip("sounds/a", audio_test::sine(440, 0.5)));
    world.stepFrames(3);
    EXPECT_TRUE(audio_test::firstSound(out()) < 0) << "silent until played";

    s->play();
    EXPECT_EQ(s->startFrame(), 3 * static_cast<long>(kFrame));
    EXPECT_TRUE(s->isPlaying());
    world.stepFrames(1);
    long first = audio_test::firstSound(out());
    ASSERT_GE(first, 0);
    EXPECT_LT(first - s->startFrame(), audio->periodSamples());
    EXPECT_EQ(audio->renderedFrames(), 4 * kFrame);
}

TEST_F(Playback, PlayAgainRestartsFromTheBeginning) {
    // A short burst, then a long silence: only a restart sounds again later.
    auto burst = audio_test::sine(440, 0.01);
    // At 48 kHz the burst fills 480 of the 24000 samples, so after five frames (4000 samples) the
    // source still counts as playing but is silent.
    burst.resize(48000 / 2, 0.0f);
    auto* s = makeSource("key", makeClip("sounds/burst", burst));
    s->play();
    world.stepFrames(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(audio_test::rms(left(out(), kFrame, 5 * kFrame)), 1e-4);

    s->play();
    world.stepFrames(1);
    auto first = left(out(), 0, 480);
    // The second play came after five frames, so its output starts at 4000. Both windows span the
    // burst's 480 samples and must match one by one; a voice that merely carried on would give
    // silence here.
    auto again = left(out(), 5 * kFrame, 5 * kFrame + 480);
    ASSERT_GT(audio_test::rms(first), 0.1);
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(again[i], first[i], 1e-5) << "sample " << i;

    // stop then play, as an instrument key does, is the same restart.
    s->stop();
    s->play();
    world.stepFrames(1);
    EXPECT_NEAR(audio_test::rms(left(out(), 6 * kFrame, 6 * kFrame + 480)), audio_test::rms(first), 1e-5);
}

TEST_F(Playback, PitchSetsTheFrequencyAndBendsASoundingNote) {
    auto* s = makeSource("string", makeClip("sounds/a440", audio_test::sine(440, 2.0)));
    s->play();
    world.stepFrames(6);
    EXPECT_NEAR(audio_test::frequency(left(out(), 0, 6 * kFrame)), 440.0, 1.0);

    // Written straight to the field (as a tween does), applied to the sounding voice.
    s->pitch = 0.8f;
    world.stepFrames(6);
    // No sample is skipped after the change: the window opens at output frame 4800, where the bend
    // was asked for, and expects 440 * 0.8 = 352 Hz.
    double bent = audio_test::frequency(left(out(), 6 * kFrame, 12 * kFrame));
    EXPECT_NEAR(bent, 352.0, 1.0);
    RecordProperty("measured_hz_at_pitch_0_8", std::to_string(bent));

    s->setPitch(1.0f);
    world.stepFrames(6);
    EXPECT_NEAR(audio_test::frequency(left(out(), 12 * kFrame, 18 * kFrame)), 440.0, 1.0);
    EXPECT_TRUE(s->isPlaying()) << "bending does not restart or stop the note";
}

TEST_F(Playback, VolumeAndMuteScaleTheLevel) {
    auto clip = makeClip("sounds/a", audio_test::sine(440, 2.0));
    auto* s = makeSource("a", clip);
    s->play();
    world.stepFrames(3);
    double full = audio_test::rms(left(out(), kFrame, 3 * kFrame));
    ASSERT_GT(full, 0.1);

    struct Case {
        float volume;
        bool mute;
        double ratio;
    } cases[] = {{0.5f, false, 0.5}, {0.25f, false, 0.25}, {1.0f, true, 0.0}, {0.0f, false, 0.0}, {1.0f, false, 1.0}};
    // The output frame where the current case begins. Its window skips one engine frame so that
    // the new level has settled: the first case starts at 2400 and measures 3200 to 4800.
    std::size_t at = 3 * kFrame;
    for (const auto& c : cases) {
        s->volume = c.volume;
        s->mute = c.mute;
        world.stepFrames(3);
        double level = audio_test::rms(left(out(), at + kFrame, at + 3 * kFrame));
        EXPECT_NEAR(level / full, c.ratio, 0.01) << "volume " << c.volume << " mute " << c.mute;
        at += 3 * kFrame;
    }
    EXPECT_TRUE(s->isPlaying()) << "a muted source keeps playing";
}

TEST_F(Playback, DozensOfSourcesMix) {
    auto clip = makeClip("sounds/dc", audio_test::constant(0.01f, 1.0));
    auto* one = makeSource("one", clip);
    one->play();
    world.stepFrames(2);
    // A mono clip comes out at its own level on both channels.
    EXPECT_NEAR(out()[2 * kFrame + 2], 0.01f, 1e-4);
    // Samples are interleaved, so 1602 and 1603 are the left and right of output frame 801, just
    // into the second engine frame.
    EXPECT_NEAR(out()[2 * kFrame + 3], 0.01f, 1e-4);
    double single = audio_test::rms(left(out(), kFrame, 2 * kFrame));
    ASSERT_GT(single, 0.001);
    one->stop();

    // More sources than the mixer's default voice count exist; 40 of them sound at once.
    LogCapture log;
    for (int i = 0; i < 300; ++i) makeSource("idle" + std::to_string(i), clip);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(makeSource(std::string("s").append(std::to_string(i)), clip));
    EXPECT_EQ(log.errors(), 0u);
    // Lets the stopped source fade out into samples that the clear below throws away, so that it
    // adds nothing to the 40.
    world.stepFrames(1);
    audio->clearRenderedSamples();
    for (auto* s : sources) s->play();
    world.stepFrames(2);
    // Equal constant clips add up without cancelling: 40 * 0.01 = 0.4, within full scale, so the
    // ratio to one source is the number of voices heard.
    EXPECT_NEAR(audio_test::rms(left(out(), kFrame, 2 * kFrame)) / single, 40.0, 0.1);
    for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
}

TEST_F(Playback, DisabledOrInactiveSourcesAreSilent) {
    auto clip = makeClip("sounds/a", audio_test::sine(440, 2.0));
    auto* s = makeSource("a", clip);
    // Stopping fades out over the next mixing step, then the output is silent.
    const auto step = static_cast<std::size_t>(audio->mixStepFrames());
    // Measures from the end of the fade to the end of the second frame. It counts from zero, so
    // the buffer has to be cleared just before the two steps it looks at.
    const auto silentAfterTheFade = [&] { return audio_test::rms(left(out(), step, 2 * kFrame)); };
    s->play();
    world.stepFrames(1);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    audio->clearRenderedSamples();
    world.stepFrames(2);
    EXPECT_LT(silentAfterTheFade(), 1e-5) << "disabling stops the sound";

    audio->clearRenderedSamples();
    s->play();
    world.stepFrames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(audio_test::rms(out()), 1e-5) << "a disabled source does not start";

    s->setEnabled(true);
    s->play();
    world.stepFrames(1);
    EXPECT_TRUE(s->isPlaying());
    s->gameObject().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    audio->clearRenderedSamples();
    world.stepFrames(2);
    EXPECT_LT(silentAfterTheFade(), 1e-5) << "deactivating the object stops the sound";
}

TEST_F(Playback, IsPlayingEndsWithTheClipUnlessLooping) {
    auto clip = makeClip("sounds/short", audio_test::sine(440, 0.1));
    auto* once = makeSource("once", clip);
    auto* looped = makeSource("looped", clip);
    looped->loop = true;
    once->play();
    looped->play();
    world.stepFrames(5); // 0.083 s
    EXPECT_TRUE(once->isPlaying());
    world.stepFrames(2); // 0.117 s
    EXPECT_FALSE(once->isPlaying());
    world.stepFrames(30);
    EXPECT_TRUE(looped->isPlaying());
    looped->stop();
    EXPECT_FALSE(looped->isPlaying());
}

TEST_F(Playback, PlayOnAwakeStartsWhenCreatedWithItsFields) {
    auto clip = makeClip("sounds/a", audio_test::sine(440, 1.0));
    // The batch holds back the creation step until endBatch, so the clip and playOnAwake are in
    // place when the source decides whether to start. playOnAwake is on by default, which is why
    // only the quiet source sets it.
    world.beginBatch();
    auto* s = world.createObject("music")->addComponent<AudioSource>();
    s->clip = clip;
    auto* quiet = world.createObject("quiet")->addComponent<AudioSource>();
    quiet->clip = clip;
    quiet->playOnAwake = false;
    world.endBatch();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(Playback, ClipChangesTakeEffectAtTheNextPlayAndNoClipPlaysNothing) {
    auto a = makeClip("sounds/a", audio_test::sine(440, 2.0));
    auto b = makeClip("sounds/b", audio_test::sine(660, 2.0));
    auto* s = makeSource("a", a);
    s->play();
    world.stepFrames(3);
    s->clip = b;
    world.stepFrames(3);
    EXPECT_NEAR(audio_test::frequency(left(out(), 3 * kFrame, 6 * kFrame)), 440.0, 1.0);
    s->play();
    world.stepFrames(3);
    // After the old clip's fade-out step.
    const auto step = static_cast<std::size_t>(audio->mixStepFrames());
    EXPECT_NEAR(audio_test::frequency(left(out(), 6 * kFrame + step, 9 * kFrame)), 660.0, 1.0);

    s->clip = nullptr;
    // The 660 Hz sound has most of its 2 s left, so this also shows that a play without a clip
    // ends what was sounding.
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Playback, TracesPlayAndStop) {
    struct Seen {
        std::string event, object, clip;
        double pitch = 0, volume = 0;
    };
    std::vector<Seen> seen;
    // The sink writes into the local vector by reference. The views in the fields are copied to
    // strings, as the entries are read after the traced calls have returned.
    Trace::setSink([&](std::string_view event, std::initializer_list<TraceField> fields) {
        Seen s{std::string(event), {}, {}, 0, 0};
        for (const auto& f : fields) {
            if (f.key == "object") s.object = std::get<std::string_view>(f.value);
            if (f.key == "clip") s.clip = std::get<std::string_view>(f.value);
            if (f.key == "pitch") s.pitch = std::get<double>(f.value);
            if (f.key == "volume") s.volume = std::get<double>(f.value);
        }
        seen.push_back(s);
    });
    auto* s = makeSource("string_3", makeClip("sounds/note", audio_test::sine(440, 1.0)));
    s->pitch = 0.8f;
    s->volume = 0.5f;
    s->play();
    s->stop();
    s->stop(); // already stopped: nothing to report
    s->restart(); // silent: only the start shows
    s->restart(); // sounding: the cut, then the start
    // Taken out before the assertions: a failing ASSERT leaves the test early, and the sink would
    // be left holding a reference to a destroyed vector.
    Trace::setSink({});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].event, "audio.play");
    EXPECT_EQ(seen[3].event, "audio.stop");
    EXPECT_EQ(seen[4].event, "audio.play");
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(seen[0].event, "audio.play");
    EXPECT_EQ(seen[0].object, "string_3");
    EXPECT_EQ(seen[0].clip, "note");
    EXPECT_NEAR(seen[0].pitch, 0.8, 1e-6);
    EXPECT_NEAR(seen[0].volume, 0.5, 1e-6);
    EXPECT_EQ(seen[1].event, "audio.stop");
    EXPECT_EQ(seen[1].clip, "note");
}

TEST_F(Playback, RegisteredFieldsLoadClipsByPath) {
    // The returned pointer is dropped: the clip is here to be found by its path when the field is
    // set.
    makeClip("sounds/guitar/string_1", audio_test::sine(440, 0.2));
    registerAudioTypes();
    const TypeInfo* type = TypeRegistry::instance().find("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* f : {"clip", "volume", "pitch", "loop", "mute", "playOnAwake"})
        EXPECT_NE(type->field(f), nullptr) << f;
    auto* s = makeSource("a", nullptr);
    std::string error;
    ASSERT_TRUE(type->field("clip")->set(*s, Value(ResourcePath{"sounds/guitar/string_1"}), error)) << error;
    ASSERT_NE(s->clip, nullptr);
    EXPECT_EQ(s->clip->name(), "string_1");
    EXPECT_EQ(type->field("clip")->refType, "sound clip");
    ASSERT_NE(type->method("play"), nullptr);
    type->method("play")->call(*s, nullptr);
    EXPECT_TRUE(s->isPlaying());
}

// Six rounds of 60 start 360 sounds in 12 frames, 0.2 s. The clip lasts 1 s, so not one of them
// can end by itself: voices come back only through destruction.
TEST_F(Playback, DestroyedSourcesFreeTheirVoices) {
    auto clip = makeClip("sounds/a", audio_test::sine(440, 1.0));
    // Far more sources over time than the mixer has voices.
    for (int round = 0; round < 6; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 60; ++i) {
            auto* s = makeSource("s", clip);
            s->play();
            made.push_back(&s->gameObject());
        }
        world.stepFrames(1);
        for (auto* o : made) world.destroy(o);
        world.stepFrames(1);
    }
    LogCapture log;
    audio->clearRenderedSamples();
    auto* last = makeSource("last", clip);
    last->play();
    world.stepFrames(1);
    EXPECT_EQ(log.errors(), 0u);
    EXPECT_GE(audio_test::firstSound(out()), 0);
}

} // namespace
