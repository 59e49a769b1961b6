// The mix stage every output shares: the master limiter at the end (a -1 dBFS ceiling,
// no look-ahead) and the fades of stopped and restarted voices, measured on synthetic
// clips and on the toy's own built sounds.

#include <cmath>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "tests/support/hf_energy.h"

using namespace engine;
using audio_test::AudioTest;
using audio_test::left;

namespace {

constexpr std::size_t kFrame = 800; // output frames per 1/60 s frame at 48 kHz
const float kCeiling = std::pow(10.0f, MasterLimiter::kCeilingDb / 20.0f);

float peakOf(const std::vector<float>& xs) {
    float p = 0;
    for (float x : xs) p = std::max(p, std::abs(x));
    return p;
}

using MixStage = AudioTest;

TEST_F(MixStage, TheLimiterHoldsTheCeilingWithoutMovingAnOnset) {
    // One source alone passes untouched.
    auto clip = makeClip("sounds/a", audio_test::sine(440, 0.5, 0.5f));
    auto* one = makeSource("one", clip);
    world.stepFrames(2);
    one->play();
    const auto start = static_cast<long>(one->startFrame());
    world.stepFrames(6);
    EXPECT_EQ(audio->limiter().maxReductionDb(), 0.0f);
    EXPECT_NEAR(peakOf(out()), 0.5f, 1e-3f);
    EXPECT_LE(audio_test::firstSound(out()) - start, 1) << "the sine's first sample is 0";

    // Three in phase would reach 1.5: held at the ceiling, reduced by the excess, and the
    // onset stays on the very sample where the sources start.
    one->stop();
    world.stepFrames(2);
    audio->clearRenderedSamples();
    std::vector<AudioSource*> loud;
    for (int i = 0; i < 3; ++i) loud.push_back(makeSource("loud" + std::to_string(i), clip));
    world.stepFrames(1);
    const auto kept = static_cast<long>(audio->keptFromFrame());
    for (auto* s : loud) s->play();
    const auto loudStart = static_cast<long>(loud[0]->startFrame());
    world.stepFrames(6);
    EXPECT_LE(peakOf(out()), kCeiling + 1e-6f);
    EXPECT_NEAR(audio->limiter().maxReductionDb(), 20 * std::log10(1.5f / kCeiling), 0.1);
    EXPECT_LE(audio_test::firstSound(out()) + kept - loudStart, 1);

    // And it lets go again: a quiet note after the loud ones is back at its own level.
    for (auto* s : loud) s->stop();
    world.stepFrames(30);
    audio->clearRenderedSamples();
    one->play();
    world.stepFrames(3);
    EXPECT_NEAR(peakOf(left(out(), kFrame, 3 * kFrame)), 0.5f, 2e-3f);
}

TEST_F(MixStage, StoppingFadesOutWithinOneStepAndRestartingCrossFades) {
    // A held level is the hardest case for a cut: any step shows.
    auto held = makeClip("sounds/held", audio_test::constant(0.5f, 2.0));
    auto* s = makeSource("held", held);
    s->play();
    world.stepFrames(2);
    audio->clearRenderedSamples();
    s->stop();
    world.stepFrames(1);
    const auto step = static_cast<std::size_t>(audio->mixStepFrames());
    auto fade = left(out(), 0, step + 16);
    EXPECT_GT(fade[0], 0.45f) << "starts from the held level";
    float largestStep = 0;
    for (std::size_t i = 1; i < fade.size(); ++i) {
        EXPECT_LE(fade[i], fade[i - 1] + 1e-6f) << i;
        largestStep = std::max(largestStep, fade[i - 1] - fade[i]);
    }
    EXPECT_LT(largestStep, 2.0f * 0.5f / float(step)) << "a ramp, not a cut";
    EXPECT_LT(peakOf(left(out(), step, kFrame)), 1e-5f) << "silent after one step";

    // Restart while sounding: the new start is on the press's sample, under the old
    // sound's fade-out, and their sum never jumps.
    auto tone = makeClip("sounds/tone", audio_test::sine(220, 2.0, 0.4f));
    auto* t = makeSource("tone", tone);
    t->play();
    world.stepFrames(5);
    audio->clearRenderedSamples();
    const auto kept = static_cast<long>(audio->keptFromFrame());
    t->play();
    const auto restart = static_cast<long>(t->startFrame());
    EXPECT_EQ(restart, kept);
    world.stepFrames(2);
    const auto mixed = left(out(), 0, 2 * kFrame);
    float jump = 0;
    for (std::size_t i = 1; i < mixed.size(); ++i) jump = std::max(jump, std::abs(mixed[i] - mixed[i - 1]));
    // A 220 Hz sine at 0.4 moves at most 0.0115 a sample; two of them summed at most twice.
    EXPECT_LT(jump, 0.025f);
    EXPECT_TRUE(t->isPlaying());
}

// The toy's own sounds: the energy above 6 kHz in the 2 ms around an onset, a stop and a
// restart is no more than the sound's own body has in any 2 ms (its first 100 ms after the
// attack; before a stop, the 100 ms before it).
struct ClickFigures {
    double onsetDb, stopDb, restartDb; // each relative to the body's loudest 2 ms
};

class BuiltClips : public MixStage {
protected:
    void SetUp() override {
        MixStage::SetUp();
        Resources::setRoots({TB_ASSETS_BUILD_DIR});
        AudioClip::clearCache();
    }

    // Plays `path` from silence, stops it 0.2 s in; plays it again and restarts it 0.2 s in.
    ClickFigures measure(const std::string& path) {
        auto clip = AudioClip::load(path);
        if (!clip) {
            ADD_FAILURE() << "no clip " << path;
            return {};
        }
        auto* s = makeSource("probe", clip);
        const long w = 96, body = 4800; // 2 ms windows; bodies of 100 ms
        world.stepFrames(2);
        audio->clearRenderedSamples();
        const auto from = static_cast<long>(audio->keptFromFrame());
        s->play();
        const long onset = static_cast<long>(s->startFrame()) - from;
        world.stepFrames(12);
        const long stop = static_cast<long>(audio->renderedFrames()) - from;
        s->stop();
        world.stepFrames(6);
        s->play();
        world.stepFrames(12);
        const long restart = static_cast<long>(audio->renderedFrames()) - from;
        s->play();
        world.stepFrames(8);
        s->stop();
        world.stepFrames(2);
        std::vector<float> mono = left(out(), 0, out().size() / 2);
        const auto h = hf::highPass(mono);
        ClickFigures f;
        const auto around = [&](long at) { return hf::energy(h, at - w / 2, w); };
        const auto bodyAfter = [&](long at) { return hf::maxEnergy(h, at + w, at + body, w); };
        f.onsetDb = hf::ratioDb(around(onset), bodyAfter(onset));
        f.restartDb = hf::ratioDb(around(restart), bodyAfter(restart));
        // A stop fades over one step: its worst 2 ms from the stop on count.
        f.stopDb = hf::ratioDb(hf::maxEnergy(h, stop - w / 2, stop + audio->mixStepFrames() + w, w),
                               hf::maxEnergy(h, stop - body, stop, w));
        world.destroy(&s->gameObject());
        world.stepFrames(1);
        return f;
    }
};

TEST_F(BuiltClips, NoClickAtOnsetStopOrRestart) {
    const char* clips[] = {"sounds/guitar/string_0",     "sounds/guitar/string_1",     "sounds/guitar/string_2",
                           "sounds/guitar/string_3",     "sounds/guitar/string_4",     "sounds/guitar/string_5",
                           "sounds/guitar/instrument_0", "sounds/guitar/instrument_1", "sounds/guitar/instrument_2",
                           "sounds/guitar/song_0",       "sounds/guitar/song_1",       "sounds/guitar/song_2",
                           "sounds/ui/pop"};
    for (const char* c : clips) {
        const ClickFigures f = measure(c);
        const std::string figures = std::string(c) + ": onset " + std::to_string(f.onsetDb) + " dB, stop " +
                                    std::to_string(f.stopDb) + " dB, restart " + std::to_string(f.restartDb) + " dB";
        SCOPED_TRACE(figures);
        EXPECT_LE(f.onsetDb, 0.0);
        EXPECT_LE(f.stopDb, 0.0);
        EXPECT_LE(f.restartDb, 0.0);
    }
}

} // namespace
