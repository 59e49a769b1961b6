// Checks what the asset build put into the build tree: the files the scenes name, in the
// formats, sizes, levels and tunings that the asset notes promise.
#include "tools/synth/finishing.h"
#include "tools/synth/levels.h"
#include "tools/synth/loudness.h"
#include "tools/synth/note_name.h"
#include "tools/synth/wav_file.h"

#include "signal_measure.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using synth::test::toDb;

// The resource must be a relative name without its extension, because an absolute one would
// replace the build directory in the path join. The extension brings its own dot: "sounds/ui/pop"
// and ".wav" give sounds/ui/pop.wav.
fs::path built(const std::string& resource, const char* extension)
{
    return fs::path(TB_ASSETS_BUILD_DIR) / (resource + extension);
}

using synth::LevelKind;

struct SoundCase {
    const char* resource;
    double minSeconds, maxSeconds;
    // Selects the loudness figure and its target, and also which edge checks run: Music skips
    // those at the start and the end, Speech only the 2 ms onset check.
    LevelKind level;
};

// Strings, bars and pads appear here by two numbers each, such as string_0 and string_5. The
// tuning tests below open the strings and bars in between, but check neither their format nor
// their loudness.
const SoundCase kSounds[] = {
    {"sounds/guitar/string_0", 1.5, 3.0, LevelKind::Instrument},      {"sounds/guitar/string_5", 1.5, 3.0, LevelKind::Instrument},
    {"sounds/guitar/instrument_0", 0.5, 2.0, LevelKind::Percussion},  {"sounds/guitar/instrument_1", 0.5, 2.0, LevelKind::Instrument},
    {"sounds/guitar/instrument_2", 0.5, 2.0, LevelKind::Percussion},  {"sounds/guitar/song_0", 15.0, 40.0, LevelKind::Song},
    {"sounds/guitar/song_1", 15.0, 40.0, LevelKind::Song},            {"sounds/guitar/song_2", 15.0, 40.0, LevelKind::Song},
    {"sounds/ui/pop", 0.03, 0.3, LevelKind::Interface},               {"sounds/ui/go", 1.0, 2.0, LevelKind::Interface},
    {"sounds/xylophone/bar_0", 1.0, 2.0, LevelKind::Instrument},      {"sounds/xylophone/bar_7", 1.0, 2.0, LevelKind::Instrument},
    {"sounds/xylophone/bubbles", 0.3, 2.0, LevelKind::Interface},     {"sounds/runner/pad_0", 0.3, 2.0, LevelKind::Percussion},
    {"sounds/runner/pad_3", 0.3, 2.0, LevelKind::Percussion},         {"sounds/runner/bear", 0.5, 2.0, LevelKind::Instrument},
    {"sounds/puzzle/snap", 0.3, 2.0, LevelKind::Interface},           {"sounds/puzzle/celebrate", 1.0, 3.0, LevelKind::Instrument},
    {"sounds/music/lullaby", 20.0, 60.0, LevelKind::Music},           {"sounds/music/meadow", 20.0, 60.0, LevelKind::Music},
    {"Game/MultilangSounds/ENG/instruments/guitar", 0.3, 2.5, LevelKind::Speech},
    {"Game/MultilangSounds/SPA/try_again", 0.3, 2.5, LevelKind::Speech},
    {"Game/MultilangSounds/POR/instruments/guitar", 0.3, 2.5, LevelKind::Speech},
};

// Every sound at its kind's loudness, whatever its peak (the build checks this too, within
// 2 LU; the levelling itself is far closer), and with its peaks under the ceiling.
TEST(BuiltSounds, FormatLengthLevelAndImmediateStart)
{
    for (const auto& c : kSounds) {
        SCOPED_TRACE(c.resource);
        const auto wav = synth::readWav(built(c.resource, ".wav"));
        EXPECT_EQ(wav.sampleRate, 48000);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const double seconds = static_cast<double>(wav.samples.size()) / 48000.0;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        const auto loudness = synth::measureLoudness(wav.samples);
        // A measurement holds both a momentary maximum and an integrated figure. Passing the same
        // kind to levelFigure and levelTarget keeps the figure comparable with its target.
        EXPECT_NEAR(synth::levelFigure(loudness, c.level), synth::levelTarget(c.level).lufs, 0.3);
        EXPECT_LE(loudness.peakDbfs, synth::kLevelPeakCeilingDbfs + 0.05);
        // The checks below read the first and last sample, which an empty vector doesn't have. A
        // failure here ends the whole test, so later sounds in the table then go unchecked.
        ASSERT_FALSE(wav.samples.empty());
        const double peak = loudness.peakDbfs;
        if (c.level == LevelKind::Music) continue; // a loop: its start holds its own ring-out
        // From zero (no click) to the sound within the 1.5 ms attack (a spoken word within its
        // 5 ms fade after 10 ms of silence): touch-to-sound latency stays within a period.
        EXPECT_LT(std::abs(wav.samples[0]), 1e-3) << "starts at zero";
        if (c.level != LevelKind::Speech) {
            // 96 samples at 48 kHz are 2 ms: the 1.5 ms attack takes 72 of them, which leaves 24
            // at full level.
            const synth::Samples attack(wav.samples.begin(), wav.samples.begin() + 96);
            EXPECT_GT(toDb(synth::peakOf(attack)), peak + synth::kOnsetThresholdDb - 0.1) << "sounds within 2 ms";
        }
        EXPECT_LT(std::abs(wav.samples.back()), 1e-4) << "ends faded out";
    }
}

TEST(BuiltSounds, StringsAreTunedToTheOpenChordHighestOnTop)
{
    // The index is the number in the file name, so the order matters: string_0 is the highest and
    // string_5 the lowest.
    const std::array<const char*, 6> tuning{"G4", "E4", "C4", "G3", "E3", "C3"};
    double previousLevel = 0.0;
    for (std::size_t i = 0; i < tuning.size(); ++i) {
        const std::string resource = "sounds/guitar/string_" + std::to_string(i);
        SCOPED_TRACE(resource);
        const auto wav = synth::readWav(built(resource, ".wav"));
        const double expected = synth::noteFrequency(tuning[i]);
        // The tolerance scales with the pitch: 0.3 % is about 5 cents for each string, against 100
        // cents for a semitone.
        EXPECT_NEAR(synth::test::fundamental(wav.samples, 0.3, 0.4), expected, expected * 0.003);
        // Rings on: a second later it is still clearly audible, yet well below its attack.
        const double attack = synth::test::rms(wav.samples, 0.0, 0.1);
        const double later = synth::test::rms(wav.samples, 1.0, 0.1);
        // In amplitude, the two bounds put the later level between a hundredth and about a third
        // of the attack.
        EXPECT_LT(toDb(later / attack), -10.0);
        EXPECT_GT(toDb(later / attack), -40.0);
        // Neighbouring strings are similarly loud, so a glissando sounds even.
        if (i > 0) {
            // Compared with the string before, not with the first, so small differences may add up
            // across the six. 4 dB is an amplitude ratio of about 1.6.
            EXPECT_NEAR(toDb(attack / previousLevel), 0.0, 4.0);
        }
        previousLevel = attack;
    }
}

TEST(BuiltSounds, XylophoneBarsAreAMajorScaleFromC5AndStruckShort)
{
    const std::array<const char*, 8> scale{"C5", "D5", "E5", "F5", "G5", "A5", "B5", "C6"};
    for (std::size_t i = 0; i < scale.size(); ++i) {
        const std::string resource = "sounds/xylophone/bar_" + std::to_string(i);
        SCOPED_TRACE(resource);
        const auto wav = synth::readWav(built(resource, ".wav"));
        const double expected = synth::noteFrequency(scale[i]);
        EXPECT_NEAR(synth::test::fundamental(wav.samples, 0.1, 0.2), expected, expected * 0.004);
        // A wooden bar: the note is mostly gone within half a second.
        const double attack = synth::test::rms(wav.samples, 0.0, 0.1);
        // -12 dB is about a quarter of the attack's amplitude. Unlike for the strings there is no
        // lower bound, so a bar may have died away further.
        EXPECT_LT(toDb(synth::test::rms(wav.samples, 0.6, 0.1) / attack), -12.0);
    }
}

TEST(BuiltSounds, TestSineIs440HzAtMinus6Dbfs)
{
    const auto wav = synth::readWav(built("sounds/test/sine_440", ".wav"));
    // The exact length gives the level check below a full second, which holds 440 whole periods; a
    // partial period would skew the RMS.
    ASSERT_EQ(wav.samples.size(), 48000u);
    EXPECT_NEAR(synth::test::fundamental(wav.samples, 0.1, 0.5), 440.0, 0.2);
    // Multiplying a sine's RMS by the square root of two gives its peak amplitude. The tolerance
    // is so tight that an amplitude of 0.5, which is -6.02 dBFS, lies just outside it.
    EXPECT_NEAR(toDb(synth::test::rms(wav.samples, 0.0, 1.0) * std::sqrt(2.0)), -6.0, 0.02);
}

struct SpriteCase {
    const char* resource;
    std::uint32_t width, height;
    bool opaque = false; ///< fully opaque art may be stored without an alpha channel
};

const SpriteCase kSprites[] = {
    {"sprites/game/background", 1920, 1080, true},
    {"sprites/guitar/body", 2250, 900},
    {"sprites/guitar/string_0", 1800, 36},
    {"sprites/guitar/string_1", 1800, 36},
    {"sprites/guitar/string_2", 1800, 36},
    {"sprites/guitar/string_3", 1800, 36},
    {"sprites/guitar/string_4", 1800, 36},
    {"sprites/guitar/string_5", 1800, 36},
    {"sprites/guitar/tremolo", 480, 150},
    {"sprites/ui/button_song_0", 240, 240},
    {"sprites/ui/button_song_1", 240, 240},
    {"sprites/ui/button_song_2", 240, 240},
    {"sprites/ui/button_instrument_0", 240, 240},
    {"sprites/ui/button_instrument_1", 240, 240},
    {"sprites/ui/button_instrument_2", 240, 240},
    {"sprites/ui/button_tremolo", 240, 240},
    {"sprites/particles/sparkle", 64, 64},
    {"sprites/particles/bubble", 96, 96},
    {"sprites/ui/button_home", 240, 240},
    {"sprites/home/button_guitar", 540, 540},
    {"sprites/home/button_xylophone", 540, 540},
    {"sprites/xylophone/frame", 2400, 1050},
    {"sprites/xylophone/bar_0", 195, 900},
    {"sprites/xylophone/bar_7", 195, 638},
    {"sprites/particles/dot", 32, 32},
    {"sprites/test/white", 16, 16, true},
};

// PNG and TrueType headers store numbers high byte first. Each byte is widened before shifting,
// since 0x80 or more shifted by 24 would not fit a signed int. For example 00 00 07 80 gives 7 *
// 256 + 128 = 1920.
std::uint32_t bigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TEST(BuiltSprites, ArePngsOfTheDocumentedPixelSize)
{
    for (const auto& c : kSprites) {
        SCOPED_TRACE(c.resource);
        std::ifstream in(built(c.resource, ".png"), std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        // 26 bytes reach just to the colour type: 8 of signature, 8 of chunk length and name, 4 of
        // width, 4 of height, then bit depth and colour type. No pixels are decoded.
        std::array<unsigned char, 26> header{};
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        ASSERT_EQ(in.gcount(), 26);
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        ASSERT_TRUE(std::equal(signature, signature + 8, header.begin()));
        // The fixed offsets below hold only if IHDR comes first; its fields then start at byte 16.
        ASSERT_EQ(std::string(header.begin() + 12, header.begin() + 16), "IHDR");
        EXPECT_EQ(bigEndian32(&header[16]), c.width);
        EXPECT_EQ(bigEndian32(&header[20]), c.height);
        constexpr unsigned char kRgb = 2, kRgba = 6;
        if (c.opaque) {
            EXPECT_TRUE(header[25] == kRgb || header[25] == kRgba) << int{header[25]};
        } else {
            EXPECT_EQ(header[25], kRgba) << "needs alpha, so that edges blend over what lies behind";
        }
    }
}

TEST(BuiltFont, IsTheTrueTypeFont)
{
    std::ifstream in(built("fonts/main", ".ttf"), std::ios::binary);
    ASSERT_TRUE(in);
    unsigned char tag[4] = {};
    in.read(reinterpret_cast<char*>(tag), 4);
    // An OpenType font with CFF outlines begins with "OTTO" instead and would fail here.
    EXPECT_EQ(bigEndian32(tag), 0x00010000u) << "TrueType outlines";
    EXPECT_GT(fs::file_size(built("fonts/main", ".ttf")), 50000u);
}

} // namespace
