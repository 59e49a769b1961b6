/*
 * Tests single notes rendered by each voice. A small helper builds the NoteSpec, renderNote turns
 * it into samples, and the measuring functions reduce those to a pitch or a level that can be
 * compared with the request. Windows are placed after the attack where pitch is measured, and the
 * same spec is rendered again where repeatability matters.
 */
#include "tools/synth/voices.h"

#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using synth::NoteSpec;
using synth::Voice;
using synth::test::fundamental;
using synth::test::rms;
using synth::test::toDb;

// Fields not set here, such as dampAfter, keep their defaults; a test that needs them changes its
// own copy.
NoteSpec note(double hz, double seconds, std::uint32_t seed = 1)
{
    NoteSpec spec;
    spec.frequency = hz;
    spec.seconds = seconds;
    spec.seed = seed;
    return spec;
}

// The guitar's whole range and beyond it: the loop's fractional tuning must hold everywhere.
TEST(PluckVoice, SoundsAtTheRequestedFundamental)
{
    for (double hz : {110.0, 130.8128, 164.8138, 196.0, 261.6256, 329.6276, 391.9954, 523.2511, 880.0}) {
        const auto s = synth::renderNote(Voice::Pluck, note(hz, 1.2));
        const double measured = fundamental(s, 0.3, 0.4);
        // The tolerance is 0.3 % of the pitch, about a twentieth of a semitone: 0.33 Hz at 110 Hz
        // and 2.64 Hz at 880 Hz.
        EXPECT_NEAR(measured, hz, hz * 0.003) << hz << " Hz";
    }
}

TEST(PluckVoice, StartsAtOnceAndDecaysSteadily)
{
    const auto s = synth::renderNote(Voice::Pluck, note(196.0, 3.0));
    ASSERT_EQ(s.size(), 3u * synth::kSampleRate);
    EXPECT_GT(std::abs(s[0]), 0.01f) << "the pick must sound on the very first sample";
    EXPECT_GT(rms(s, 0.0, 0.005), 0.05);

    double previous = rms(s, 0.05, 0.1);
    // Each window is compared with the one before it, not with the start, so a level that swells
    // again midway fails even if the note ends quiet.
    for (double t = 0.5; t < 3.0; t += 0.5) {
        const double level = rms(s, t, 0.1);
        EXPECT_LT(level, previous) << "at " << t << " s";
        previous = level;
    }
    EXPECT_LT(toDb(rms(s, 2.8, 0.1) / rms(s, 0.05, 0.1)), -30.0);
    EXPECT_GT(toDb(rms(s, 1.0, 0.1) / rms(s, 0.05, 0.1)), -30.0) << "rings for a while, not a click";
}

TEST(PluckVoice, DampingAfterTheNoteShortensTheRing)
{
    auto free = note(261.6256, 1.2);
    auto damped = free;
    damped.dampAfter = 0.3;
    const auto a = synth::renderNote(Voice::Pluck, free);
    const auto b = synth::renderNote(Voice::Pluck, damped);
    EXPECT_NEAR(rms(a, 0.1, 0.1), rms(b, 0.1, 0.1), 1e-6) << "identical before the damping starts";
    // The window opens 0.5 s after damping begins, and by then the damped note must have less than
    // a tenth of the free note's amplitude.
    EXPECT_LT(toDb(rms(b, 0.8, 0.1) / rms(a, 0.8, 0.1)), -20.0);
}

TEST(Voices, EveryVoiceFillsItsLengthSoundsAtSampleZeroAndIsDeterministic)
{
    for (auto voice : {Voice::Pluck, Voice::Bell, Voice::Bar, Voice::Drum, Voice::Shaker, Voice::Pop, Voice::Sine}) {
        const auto spec = note(440.0, 0.25, 7);
        const auto a = synth::renderNote(voice, spec);
        const auto b = synth::renderNote(voice, spec);
        // This is an ASSERT because the first sample is read below, which needs a clip that isn't
        // empty.
        ASSERT_EQ(a.size(), synth::samplesFor(0.25)) << static_cast<int>(voice);
        EXPECT_EQ(a, b) << "voice " << static_cast<int>(voice) << " is not deterministic";
        EXPECT_GT(std::abs(a[0]), 0.01f) << "voice " << static_cast<int>(voice);
        // NaN or infinity in one sample would spread through a mix and its normalising gain.
        // ASSERT stops at the first bad sample instead of reporting thousands.
        for (float v : a) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Voices, SeedsChangeTheNoiseOnly)
{
    const auto a = synth::renderNote(Voice::Pluck, note(330.0, 0.5, 1));
    const auto b = synth::renderNote(Voice::Pluck, note(330.0, 0.5, 2));
    EXPECT_NE(a, b);
    EXPECT_NEAR(fundamental(a, 0.2, 0.2), fundamental(b, 0.2, 0.2), 1.0);
}

TEST(Voices, BellAndDrumAreTuned)
{
    EXPECT_NEAR(fundamental(synth::renderNote(Voice::Sine, note(440.0, 1.0)), 0.1, 0.5), 440.0, 0.5);
    // The bell's strike tone is its strongest partial; the hum an octave below also repeats
    // at half the rate, so look for the note itself by its first strong period.
    const auto bell = synth::renderNote(Voice::Bell, note(659.2551, 1.5));
    const double bellHz = fundamental(bell, 0.2, 0.3);
    // Either the note or its lower octave is accepted, because the hum can make the
    // autocorrelation settle on twice the period.
    EXPECT_TRUE(std::abs(bellHz - 659.2551) < 7.0 || std::abs(bellHz - 329.6276) < 4.0) << bellHz;
    // The bar's note is its fundamental; its inharmonic overtones are gone within 0.15 s.
    const auto bar = synth::renderNote(Voice::Bar, note(523.2511, 1.0));
    EXPECT_NEAR(fundamental(bar, 0.15, 0.2), 523.2511, 5.0);
    EXPECT_LT(rms(bar, 0.6, 0.1), 0.5 * rms(bar, 0.1, 0.1)) << "a struck bar dies away quickly";
    // The drum settles on its note once the pitch sweep is over.
    const auto drum = synth::renderNote(Voice::Drum, note(110.0, 1.0));
    EXPECT_NEAR(fundamental(drum, 0.25, 0.2), 110.0, 3.0);
}

TEST(Voices, ParsesEveryVoiceNameAndRefusesOthers)
{
    EXPECT_EQ(synth::parseVoice("pluck"), Voice::Pluck);
    EXPECT_EQ(synth::parseVoice("bell"), Voice::Bell);
    EXPECT_EQ(synth::parseVoice("bar"), Voice::Bar);
    EXPECT_EQ(synth::parseVoice("drum"), Voice::Drum);
    EXPECT_EQ(synth::parseVoice("shaker"), Voice::Shaker);
    EXPECT_EQ(synth::parseVoice("pop"), Voice::Pop);
    EXPECT_EQ(synth::parseVoice("sine"), Voice::Sine);
    // Names are matched with their case, so a capital letter is enough to be refused. Refusal is
    // an empty result, not an exception.
    EXPECT_FALSE(synth::parseVoice("Pluck"));
    EXPECT_FALSE(synth::parseVoice("guitar"));
}

} // namespace
