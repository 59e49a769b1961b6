#pragma once

#include "tools/synth/samples.h"
#include "tools/synth/voices.h"

#include <optional>
#include <string_view>
#include <vector>

namespace synth {

/// One step of a track: a note, a chord (several frequencies, strummed) or a rest (none).
struct NoteEvent {
    std::vector<double> frequencies; ///< Hz; empty for a rest
    double beats = 1.0;              ///< time until the next event starts, in beats (> 0)
};

/// One instrument's part of a song.
struct Track {
    Voice voice = Voice::Pluck;
    double gain = 1.0;                 ///< linear mix level
    std::optional<double> decaySeconds; ///< plucked strings: 60 dB decay; none = natural
    double strumMs = 12.0;             ///< delay between the notes of a chord, low to high
    std::vector<NoteEvent> notes;
};

/// A song: tracks that all start together at time 0.
struct Song {
    double tempo = 100.0;      ///< beats per minute (> 0)
    double tailSeconds = 1.5;  ///< time the last notes may ring after the longest track ends
    /// Background music that repeats: the clip is exactly the song's length and the ring-out
    /// of its last notes is mixed back into its start, as when the song plays again, so the
    /// seam has no gap, jump or fade.
    bool loop = false;
    std::vector<Track> tracks; ///< the first is the melody, the rest accompaniment
};

/// Parses a whitespace-separated list of note tokens, `NOTE[+NOTE...][:BEATS]`:
/// NOTE is a note name (see noteFrequency), or "x" for the voice's own default pitch (drums and
/// shakers), or "-" alone for a rest; BEATS is a positive number ("2", "0.5") or fraction ("1/2"),
/// 1 when left out. Example: "C4 C4 G4 G4 A4 A4 G4:2 C3+E3+G3:2 -:1/2".
/// `defaultHz` is the frequency of "x". Throws std::invalid_argument naming the token and its
/// position (counting from 1) on any error.
std::vector<NoteEvent> parseNotes(std::string_view text, double defaultHz, std::size_t firstIndex = 1);

/// Default pitch of "x" for a voice, in Hz.
double defaultPitch(Voice voice);

/// Renders the mix of every track, unnormalised; its length is the longest track plus the tail
/// (a loop: exactly the longest track, the tail wrapped onto the start).
/// Every note gets its own fixed seed, so a song always renders the same.
Samples renderSong(const Song& song);

/// Length in seconds of the longest track (without the tail).
double songSeconds(const Song& song);

} // namespace synth
