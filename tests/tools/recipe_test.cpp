/*
 * Checks recipe rendering from two sides. The RecipeFiles tests write inputs to a scratch folder,
 * run the tb_synth executable through a shell and judge its exit status, its printed text and the
 * WAV it leaves. The Recipe tests call renderRecipe in process and judge the samples or the
 * RecipeError message directly. Expected lengths, pitches and levels follow from tempo, note and
 * target, not from stored audio.
 */
#include "tools/synth/levels.h"
#include "tools/synth/loudness.h"
#include "tools/synth/recipe.h"
#include "tools/synth/wav_file.h"

#include "signal_measure.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

/// A scratch folder per test, removed afterwards.
class RecipeFiles : public ::testing::Test {
protected:
    // The process id and the test name keep tests that run side by side out of each other's
    // folders.
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("tb_synth_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& content)
    {
        const auto path = dir_ / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program under test opens it.
        std::ofstream(path) << content;
        return path;
    }

    /// Runs tb_synth; returns its exit status and fills `output` with what it printed.
    int runSynth(const fs::path& recipe, const fs::path& out, std::string& output, const std::string& options = {})
    {
        // The quotes keep a path with spaces in one piece, while the options stay bare so that
        // "--level speech" splits into two arguments. popen hands over standard output only, hence
        // the redirection of error messages into it.
        const std::string command =
            std::string(TB_SYNTH_EXE) + " " + options + " '" + recipe.string() + "' '" + out.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        // A line longer than the buffer arrives in pieces and is joined again by the appending.
        // Text already in output is kept, so a test that runs the program twice clears it in
        // between.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

const char* kSongWithBadNote = R"({
    "kind": "song", "tempo": 100,
    "melody": {"voice": "pluck", "notes": ["C4 D4", "H4:2"]}
})";

TEST_F(RecipeFiles, SongWithAnUnknownNoteIsRefusedByTheProgramAndWritesNothing)
{
    const auto recipe = write("bad.json", kSongWithBadNote);
    const auto out = dir_ / "bad.wav";
    std::string output;
    EXPECT_EQ(runSynth(recipe, out, output), 1);
    // Numbering runs on across the entries of the list: C4 is note 1, D4 note 2 and H4:2 note 3.
    EXPECT_NE(output.find("bad.json: melody, note 3 ('H4:2'): unknown note name 'H4'"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(RecipeFiles, ProgramWritesA48kMono16BitWav)
{
    const auto recipe = write("pluck.json", R"({"kind": "sound", "voice": "pluck", "note": "E3", "seconds": 1.5})");
    // The folder "nested" does not exist yet, so the program has to make it.
    const auto out = dir_ / "nested" / "pluck.wav";
    std::string output;
    ASSERT_EQ(runSynth(recipe, out, output), 0) << output;

    const auto wav = synth::readWav(out);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 1.5 s are 72000 samples; the 48 allowed either way are one millisecond, room for the quiet
    // onset that finishing trims.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()), 1.5 * 48000, 48.0);
    EXPECT_NEAR(synth::test::toDb(synth::peakOf(wav.samples)), -3.0, 0.05);
    // E3 lies 17 semitones below A4: 440 * 2^(-17/12) is about 164.81 Hz. The window starts at 0.3
    // s, past the attack of the pluck.
    EXPECT_NEAR(synth::test::fundamental(wav.samples, 0.3, 0.4), 164.8138, 0.5);
}

// The build's way: a recipe names its kind of sound and comes out at that kind's loudness; one
// that names none is refused (so no sound of the toy escapes the levels); a recorded clip (a
// spoken word) is levelled the same way.
TEST_F(RecipeFiles, ProgramLevelsEveryClipByItsKind)
{
    std::string output;
    const auto unlevelled = write("plain.json", R"({"kind": "sound", "voice": "pluck", "note": "E3", "seconds": 1.5})");
    EXPECT_EQ(runSynth(unlevelled, dir_ / "plain.wav", output, "--require-level"), 1);
    EXPECT_NE(output.find("plain.json: the recipe names no 'level'"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ / "plain.wav"));

    const auto pad = write("pad.json", R"({"kind": "sound", "level": "percussion", "voice": "drum", "note": "x",
                                           "seconds": 0.8})");
    output.clear();
    ASSERT_EQ(runSynth(pad, dir_ / "pad.wav", output, "--require-level"), 0) << output;
    // Percussion is judged by its momentary maximum, here against -22 LUFS. The 0.1 LU allowed is
    // much tighter than kLevelTolerance, which is 2.
    const auto target = synth::levelTarget(synth::LevelKind::Percussion).lufs;
    EXPECT_NEAR(synth::measureLoudness(synth::readWav(dir_ / "pad.wav").samples).momentaryMax, target, 0.1);

    // The pad again as if recorded: levelled to the speech target.
    output.clear();
    ASSERT_EQ(runSynth(dir_ / "pad.wav", dir_ / "word.wav", output, "--level speech"), 0) << output;
    EXPECT_NEAR(synth::measureLoudness(synth::readWav(dir_ / "word.wav").samples).momentaryMax,
                synth::levelTarget(synth::LevelKind::Speech).lufs, 0.1);
    output.clear();
    // An unknown level in the options ends with status 2, where a refused recipe ends with 1. The
    // expected list stops after two names, so kinds added behind them do not matter.
    EXPECT_EQ(runSynth(dir_ / "pad.wav", dir_ / "x.wav", output, "--level shouting"), 2);
    EXPECT_NE(output.find("unknown level 'shouting' (known: instrument, percussion"), std::string::npos) << output;
}

TEST_F(RecipeFiles, ProgramReportsUnreadableInputAndUnwritableOutput)
{
    std::string output;
    EXPECT_EQ(runSynth(dir_ / "missing.json", dir_ / "x.wav", output), 1);
    EXPECT_NE(output.find("missing.json: cannot open the recipe"), std::string::npos) << output;

    output.clear();
    EXPECT_EQ(runSynth(write("broken.json", "{\"kind\": \"sound\", "), dir_ / "x.wav", output), 1);
    EXPECT_NE(output.find("broken.json: not valid JSON"), std::string::npos) << output;

    // The output's folder cannot be made: a plain file stands where it should be.
    const auto recipe = write("ok.json", R"({"kind": "sound", "voice": "pop", "note": "C5", "seconds": 0.1})");
    // A plain file in the way stops even a root user, whom a write-protected folder would not.
    const auto blocker = write("blocker", "");
    output.clear();
    EXPECT_EQ(runSynth(recipe, blocker / "out.wav", output), 1);
    EXPECT_NE(output.find("tb_synth: "), std::string::npos) << output;
    EXPECT_NE(output.find("blocker"), std::string::npos) << output;
}

TEST(Recipe, RefusesMalformedRecipesWithClearMessages)
{
    struct Case {
        const char* recipe;
        const char* expected;
    };
    // Where a recipe has several faults, its entry also fixes which one is reported: the one
    // holding just a voice lacks note and seconds too, yet 'kind' must be named. At tempo 0.001 a
    // one-beat note lasts 60 / 0.001 = 60000 s, far beyond the 600 s limit.
    const Case cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({"voice": "pluck"})", "missing member 'kind'"},
        {R"({"kind": "noise"})", "unknown kind 'noise'"},
        {R"({"kind": "sound", "voice": "kazoo", "note": "C4", "seconds": 1})", "unknown voice 'kazoo' (known: pluck, bell"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4"})", "missing member 'seconds'"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 0})", "'seconds' must be greater than 0"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": "2"})", "'seconds' must be a number"},
        {R"({"kind": "sound", "voice": "pluck", "note": "Z4", "seconds": 1})", "'note': unknown note name 'Z4'"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "secs": 2})", "unknown member 'secs'"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "peak_dbfs": 3})", "'peak_dbfs' must be 0 or below"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "level": "loud"})", "unknown level 'loud' (known: instrument"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "level": "speech", "peak_dbfs": -3})",
         "'level' and 'peak_dbfs' exclude each other"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "seed": -1})", "'seed' must be a whole number"},
        {R"({"kind": "sound", "voice": "pluck", "note": "C4", "seconds": 1, "seed": 1.5})", "'seed' must be a whole number"},
        {R"({"kind": "song", "melody": {"voice": "pluck", "notes": "C4"}})", "missing member 'tempo'"},
        {R"({"kind": "song", "tempo": 90, "melody": {"voice": "pluck", "gain": -1, "notes": "C4"}})", "melody: 'gain' must not be negative"},
        {R"({"kind": "song", "tempo": 90})", "missing member 'melody'"},
        {R"({"kind": "song", "tempo": 90, "melody": {"voice": "pluck", "notes": ""}})", "melody: 'notes' holds no notes"},
        {R"({"kind": "song", "tempo": 90, "melody": {"voice": "pluck", "notes": 4}})", "'notes' must be text or a list"},
        {R"({"kind": "song", "tempo": 90, "melody": {"voice": "pluck", "notes": "C4"},
             "accompaniment": [{"voice": "bell", "notes": "C4 D4:x"}]})", "accompaniment 1, note 2 ('D4:x'): bad duration"},
        {R"({"kind": "song", "tempo": 90, "melody": {"voice": "pluck", "notes": "C4", "volume": 1}})", "melody: unknown member 'volume'"},
        {R"({"kind": "song", "tempo": 0.001, "melody": {"voice": "pluck", "notes": "C4"}})", "longer than 600 seconds"},
        {R"({"kind": "song", "tempo": 90, "loop": 1, "melody": {"voice": "bell", "notes": "C4"}})", "'loop' must be true or false"},
        {R"({"kind": "song", "tempo": 90, "loop": true, "fade_ms": 10, "melody": {"voice": "bell", "notes": "C4"}})",
         "a loop has no fade"},
        {R"({"kind": "song", "tempo": 90, "loop": true, "limit_db": 3, "melody": {"voice": "bell", "notes": "C4"}})",
         "a loop is not limited"},
    };
    for (const auto& c : cases) {
        try {
            synth::renderRecipe(json::parse(c.recipe));
            // Reached when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.recipe;
        } catch (const synth::RecipeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(Recipe, SongIsFinishedLikeEverySound)
{
    // At tempo 120 a beat lasts 0.5 s: four melody beats make 2 s, the two drum notes of two beats
    // fill the same 2 s, and the tail adds 1 s, giving the 3 s expected below.
    const auto clip = synth::renderRecipe(json::parse(R"({
        "kind": "song", "tempo": 120, "tail_seconds": 1.0, "fade_ms": 200,
        "melody": {"voice": "pluck", "notes": "C5 D5 E5 C5"},
        "accompaniment": [{"voice": "drum", "gain": 0.5, "notes": "x:2 x:2"}]
    })"));
    // Within a millisecond: the quiet start of the first note's fade-in is trimmed.
    EXPECT_NEAR(clip.samples.size(), synth::samplesFor(3.0), 48.0);
    EXPECT_NEAR(synth::test::toDb(synth::peakOf(clip.samples)), -3.0, 0.01);
    // With the default 1.5 ms fade-in, 72 samples long, the first sample is scaled by 0.5 * (1 -
    // cos(pi / 73)), about 0.0005.
    EXPECT_LT(std::abs(clip.samples.front()), 1e-3f) << "starts at zero";
    EXPECT_GT(synth::peakOf(synth::Samples(clip.samples.begin(), clip.samples.begin() + 96)), 0.02f)
        << "and sounds within 2 ms";
    // The last fade-out factor is 0.5 * (1 + cos(pi)), which is exactly 0, so the comparison needs
    // no tolerance.
    EXPECT_EQ(clip.samples.back(), 0.0f);
    EXPECT_DOUBLE_EQ(clip.finish.fadeMs, 200.0);
}

TEST(Recipe, ALoopingSongKeepsEverySampleAtItsPeakLevel)
{
    // The song opens with half a beat of rest, so sound at its very start has to come from notes
    // wrapped round from the end. The beats add up to 0.5 + 1 + 1 + 2.5 = 5, which is 2.5 s at
    // tempo 120.
    const auto clip = synth::renderRecipe(json::parse(R"({
        "kind": "song", "tempo": 120, "loop": true, "peak_dbfs": -12,
        "melody": {"voice": "bell", "notes": "-:1/2 C5 E5 G5:5/2"}
    })"));
    ASSERT_EQ(clip.samples.size(), synth::samplesFor(2.5)) << "exactly the song's beats: nothing trimmed";
    EXPECT_NEAR(synth::test::toDb(synth::peakOf(clip.samples)), -12.0, 0.01);
    EXPECT_GT(std::abs(clip.samples.back()), 1e-4f) << "no fade: the last bell rings into the start";
    EXPECT_GT(std::abs(clip.samples.front()), 1e-4f) << "the start holds the wrapped ring-out, not silence";
}

TEST(Recipe, TestSineKeepsItsExactLevelAndLoopsCleanly)
{
    const auto clip = synth::renderRecipe(json::parse(R"({
        "kind": "sound", "voice": "sine", "note": "A4", "seconds": 1.0, "peak_dbfs": -6, "fade_ms": 0,
        "attack_ms": 0
    })"));
    // The sine starts at its crest, so the trimming of a quiet start finds nothing to drop and the
    // count is exact.
    ASSERT_EQ(clip.samples.size(), 48000u);
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(clip.samples[0], amplitude, 1e-6);
    // Over whole periods a sine's RMS is its amplitude divided by the square root of 2: 0.501
    // gives about 0.354.
    EXPECT_NEAR(synth::test::rms(clip.samples, 0.0, 1.0), amplitude / std::sqrt(2.0), 1e-4);
    // 440 whole periods in one second: the sample after the last is the first again.
    EXPECT_NEAR(clip.samples.back(), amplitude * std::cos(2.0 * 3.141592653589793 * 440.0 * 47999.0 / 48000.0), 1e-5);
}

} // namespace
