/*
 * Tests songs from note text to mixed samples. parseNotes turns text into timed events, which the
 * rendering tests place in tracks of a Song and pass to renderSong. The mixes are checked by
 * length, by loudness in short windows around the beats, and by comparing one render with another.
 */
#include "tools/synth/song.h"

#include "tools/synth/note_name.h"

#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using synth::parseNotes;

TEST(NoteTokens, NamesChordsRestsAndDurations)
{
    // The second argument is the frequency that "x" stands for, so 99 Hz shows up both alone and
    // inside the chord x+A4. The newline and the double space check that any run of whitespace
    // separates tokens.
    const auto events = parseNotes("C4 G4:2\n C3+E3+G3:1/2  -:0.5 x x+A4:3/4", 99.0);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].frequencies, std::vector<double>{synth::noteFrequency("C4")});
    EXPECT_DOUBLE_EQ(events[0].beats, 1.0);
    EXPECT_DOUBLE_EQ(events[1].beats, 2.0);
    EXPECT_EQ(events[2].frequencies.size(), 3u);
    EXPECT_DOUBLE_EQ(events[2].beats, 0.5);
    EXPECT_TRUE(events[3].frequencies.empty());
    EXPECT_DOUBLE_EQ(events[3].beats, 0.5);
    EXPECT_EQ(events[4].frequencies, std::vector<double>{99.0});
    EXPECT_EQ(events[5].frequencies, (std::vector<double>{99.0, 440.0}));
    EXPECT_DOUBLE_EQ(events[5].beats, 0.75);
}

TEST(NoteTokens, ErrorsNameTheTokenAndItsPosition)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A trailing plus leaves an empty name after it, which is reported as such. A dash is a rest
    // only when it stands alone, so inside a chord it counts as an unknown note.
    const Case cases[] = {
        {"C4 H4", "note 2 ('H4'): unknown note name 'H4'"},
        {"C4 D4 E4:0", "note 3 ('E4:0'): bad duration '0'"},
        {"C4:abc", "note 1 ('C4:abc'): bad duration 'abc'"},
        {"C4:1/0", "bad duration '1/0'"},
        {"C4:-1", "bad duration '-1'"},
        {":2", "note 1 (':2'): missing note name"},
        {"C4+ D4", "note 1 ('C4+'): unknown note name ''"},
        {"C4+-", "unknown note name '-'"},
    };
    for (const auto& c : cases) {
        try {
            parseNotes(c.text, 440.0);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SongRendering, LengthFollowsTempoAndEveryTrackSounds)
{
    synth::Song song;
    song.tempo = 120.0;
    song.tailSeconds = 0.5;
    song.tracks.push_back({synth::Voice::Pluck, 1.0, std::nullopt, 12.0, parseNotes("C4 E4 G4 C5:2", 440.0)});
    song.tracks.push_back({synth::Voice::Bell, 0.5, std::nullopt, 12.0, parseNotes("-:4 C5:2", 440.0)});
    // The longest track sets the length. The melody has 1 + 1 + 1 + 2 = 5 beats, the bell track 4
    // + 2 = 6, and six beats of 0.5 s make 3 s. The tail isn't included here but is added by
    // renderSong.
    EXPECT_DOUBLE_EQ(synth::songSeconds(song), 3.0);

    const auto mix = synth::renderSong(song);
    EXPECT_EQ(mix.size(), synth::samplesFor(3.5));
    // The melody's notes start on the beat: each beat begins with a fresh pluck.
    for (double beat : {0.5, 1.0, 1.5})
        EXPECT_GT(synth::test::rms(mix, beat, 0.03), 1.3 * synth::test::rms(mix, beat - 0.05, 0.03)) << beat;
    // The bell enters at 2 s: a clear jump in level over the ringing C5.
    EXPECT_GT(synth::test::rms(mix, 2.0, 0.1), 1.3 * synth::test::rms(mix, 1.85, 0.1));
}

TEST(SongRendering, SameSongSameSamples)
{
    synth::Song song;
    song.tracks.push_back({synth::Voice::Pluck, 1.0, std::nullopt, 12.0, parseNotes("C3+E3+G3 x:1/2", 220.0)});
    song.tracks.push_back({synth::Voice::Shaker, 0.3, std::nullopt, 12.0, parseNotes("x x x", 0.0)});
    // The comparison is exact, sample by sample, so any random state carried over from the first
    // render to the second would show.
    EXPECT_EQ(synth::renderSong(song), synth::renderSong(song));
}

TEST(SongRendering, ALoopWrapsItsRingOutOntoItsStartAndHasNoSeam)
{
    synth::Song song;
    song.tempo = 120.0;
    song.tailSeconds = 1.0;
    // The last bell rings on past the end of the last beat.
    song.tracks.push_back({synth::Voice::Bell, 1.0, std::nullopt, 12.0, parseNotes("C5 E5 G5 C6", 440.0)});
    song.tracks.push_back({synth::Voice::Pluck, 0.5, std::nullopt, 12.0, parseNotes("C3:2 G2:2", 440.0)});
    // The same song is rendered twice with only the loop flag changed, so the open render serves
    // as the reference from which the loop can be computed.
    const auto open = synth::renderSong(song);
    song.loop = true;
    const auto loop = synth::renderSong(song);

    const std::size_t length = synth::samplesFor(2.0);
    ASSERT_EQ(loop.size(), length);
    ASSERT_GT(open.size(), length);
    for (std::size_t i : {std::size_t{0}, std::size_t{100}, std::size_t{4000}})
        EXPECT_FLOAT_EQ(loop[i], open[i] + open[length + i]) << "the ring-out is heard at the start, sample " << i;
    // From the middle on, the loop must equal the open render. The tail is 1 s, so wrapped samples
    // reach only the first 48000 of the loop's 96000.
    for (std::size_t i : {length / 2, length - 1}) EXPECT_FLOAT_EQ(loop[i], open[i]);

    // The step across the seam is no bigger than the steps inside the clip.
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < loop.size(); ++i) largestStep = std::max(largestStep, std::abs(loop[i] - loop[i - 1]));
    EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep);
}

} // namespace
