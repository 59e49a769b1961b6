// The loudness measure against signals whose loudness is known, and the levels built on it.
#include "tools/synth/finishing.h"
#include "tools/synth/levels.h"
#include "tools/synth/loudness.h"
#include "tools/synth/voices.h"
#include "tools/synth/wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;
using synth::Samples;

Samples sine(double hz, double dbfs, double seconds)
{
    Samples s(synth::samplesFor(seconds));
    const double a = std::pow(10.0, dbfs / 20.0);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(a * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / synth::kSampleRate));
    return s;
}

// BS.1770's calibration: a 1 kHz sine at -20 dBFS in both channels reads -20 LUFS. A mono
// clip counts as played on both channels; a sound shorter than the 400 ms window is measured
// with silence around it.
TEST(Loudness, ReadsKnownSignalsAsTheStandardSays)
{
    const Samples tone = sine(1000.0, -20.0, 5.0);
    Samples stereoBoth, stereoLeft;
    for (float v : tone) {
        stereoBoth.insert(stereoBoth.end(), {v, v});
        stereoLeft.insert(stereoLeft.end(), {v, 0.0f});
    }
    struct Case {
        const char* what;
        synth::Loudness loudness;
        double momentaryMax, integrated;
    };
    const Case cases[] = {
        {"mono clip", synth::measureLoudness(tone), -20.0, -20.0},
        {"both channels", synth::measureLoudness(stereoBoth.data(), tone.size(), 2, synth::kSampleRate), -20.0, -20.0},
        {"left channel only", synth::measureLoudness(stereoLeft.data(), tone.size(), 2, synth::kSampleRate), -23.01, -23.01},
        {"100 ms burst", synth::measureLoudness(sine(1000.0, -20.0, 0.1)), -20.0 + 10.0 * std::log10(0.25),
         -20.0 + 10.0 * std::log10(0.25)},
        {"silence", synth::measureLoudness(Samples(48000, 0.0f)), synth::kSilenceLufs, synth::kSilenceLufs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.loudness.momentaryMax, c.momentaryMax, 0.1);
        EXPECT_NEAR(c.loudness.integrated, c.integrated, 0.1);
    }
    EXPECT_NEAR(synth::measureLoudness(tone).peakDbfs, -20.0, 0.01);
}

TEST(Levels, EveryKindIsLevelledToItsTargetWithinTheCeiling)
{
    synth::NoteSpec spec;
    spec.frequency = 262.0;
    spec.seconds = 2.0;
    for (const auto& target : synth::levelTargets()) {
        SCOPED_TRACE(std::string(target.name));
        Samples s = synth::renderNote(synth::Voice::Pluck, spec);
        synth::levelTo(s, target.kind);
        EXPECT_NEAR(synth::levelFigure(synth::measureLoudness(s), target.kind), target.lufs, 0.1);
        EXPECT_LE(synth::measureLoudness(s).peakDbfs, synth::kLevelPeakCeilingDbfs + 0.01);
    }
    // Clicks 1 s apart are nearly all peak: their loudness target would take them past the
    // ceiling, so they are limited and come out at the ceiling, not above it.
    Samples clicks(synth::samplesFor(3.0), 0.0f);
    for (std::size_t i = 0; i < clicks.size(); i += synth::kSampleRate) clicks[i] = 0.01f;
    synth::levelTo(clicks, synth::LevelKind::Instrument);
    EXPECT_LE(synth::measureLoudness(clicks).peakDbfs, synth::kLevelPeakCeilingDbfs + 0.01);
    // And silence stays silent.
    Samples quiet(4800, 0.0f);
    synth::levelTo(quiet, synth::LevelKind::Speech);
    EXPECT_EQ(synth::peakOf(quiet), 0.0f);
}

TEST(Levels, TheCheckNamesAClipOffItsTargetWithItsFigure)
{
    const fs::path dir = fs::temp_directory_path() / ("tb_levels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* file;
        double dbfs;
        synth::LevelKind kind;
        const char* expected; ///< empty: passes
    };
    const Case cases[] = {
        {"loud_pad.wav", -10.0, synth::LevelKind::Percussion,
         "loud_pad.wav: -10.0 LUFS (momentary maximum), 12.0 LU above the percussion target of -22 LUFS"},
        {"quiet_word.wav", -24.5, synth::LevelKind::Speech,
         "quiet_word.wav: -24.5 LUFS (momentary maximum), 2.5 LU below the speech target of -22 LUFS"},
        {"fair_note.wav", -23.5, synth::LevelKind::Instrument, ""},
        {"song.wav", -25.5, synth::LevelKind::Song, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        synth::writeWav(dir / c.file, sine(1000.0, c.dbfs, 3.0));
        const std::string problem = synth::checkLevel(dir / c.file, c.kind);
        if (*c.expected)
            EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
    fs::remove_all(dir);
}

} // namespace
