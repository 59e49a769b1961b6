/*
 * Parses note text into events and mixes tracks of events into one clip. parseNotes splits the
 * text into tokens, each becoming a pitch list and a length in beats. renderSong walks every track
 * from time 0, turns beats into seconds, renders each pitch with renderNote, softens its edges and
 * adds it to a shared buffer. songSeconds measures the longest track and so sets both the buffer's
 * size and, for a loop, the point where the ring-out is folded back onto the start.
 */
#include "tools/synth/song.h"

#include "tools/synth/finishing.h"
#include "tools/synth/note_name.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

/// Fade-in and fade-out of every note of a song, in milliseconds.
constexpr double kNoteEdgeMs = 1.5;

// Splits at the first slash, so "3/4" gives 0.75, while "1/2/3" fails because "2/3" is not a plain
// number.
double parseBeats(const std::string& text)
{
    auto number = [&](const std::string& part) {
        char* end = nullptr;
        double v = std::strtod(part.c_str(), &end);
        // strtod stops quietly at the first character it cannot use, so `end` must reach the end
        // of the part or "2x" would pass as 2. It also reads "inf" and "nan", which isfinite
        // refuses.
        if (part.empty() || end != part.c_str() + part.size() || !std::isfinite(v) || v <= 0.0)
            throw std::invalid_argument("bad duration '" + text + "' (expected a positive number of beats, e.g. 2, 0.5 or 1/2)");
        return v;
    };
    auto slash = text.find('/');
    if (slash == std::string::npos) return number(text);
    return number(text.substr(0, slash)) / number(text.substr(slash + 1));
}

/// How long a voice keeps sounding after its note's time is over (it is damped meanwhile).
double ringAfter(Voice voice)
{
    switch (voice) {
    case Voice::Pluck: return 0.6;
    case Voice::Bell: return 1.2;
    case Voice::Bar: return 0.6;
    case Voice::Drum: return 0.5;
    case Voice::Shaker: return 0.2;
    case Voice::Pop: return 0.2;
    case Voice::Sine: return 0.02;
    }
    return 0.2;
}

// Mixes the three zero-based positions into a seed with wrapping unsigned arithmetic, so it
// depends on position alone. Inserting a note shifts the seeds of the later notes in its track,
// and moving a track changes all of its seeds.
std::uint32_t noteSeed(std::size_t track, std::size_t note, std::size_t voice)
{
    auto h = static_cast<std::uint32_t>(track * 73856093u ^ note * 19349663u ^ voice * 83492791u);
    return h * 2654435761u + 12345u;
}

} // namespace

// The shaker's 0 Hz is harmless because its renderer never reads the frequency.
double defaultPitch(Voice voice)
{
    switch (voice) {
    case Voice::Drum: return 110.0;
    case Voice::Shaker: return 0.0;
    default: return 440.0;
    }
}

std::vector<NoteEvent> parseNotes(std::string_view text, double defaultHz, std::size_t firstIndex)
{
    std::vector<NoteEvent> events;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::string token(text.substr(pos, end - pos));
        pos = end;
        // Rests are counted too, so the number in a message is the token's place in the text.
        const std::size_t index = firstIndex + events.size();
        try {
            NoteEvent event;
            std::string pitch = token;
            if (auto colon = token.find(':'); colon != std::string::npos) {
                pitch = token.substr(0, colon);
                event.beats = parseBeats(token.substr(colon + 1));
            }
            if (pitch.empty()) throw std::invalid_argument("missing note name");
            if (pitch != "-") {
                std::size_t start = 0;
                // The <= lets a trailing plus be noticed: in "C4+" the start moves to 3, equal to
                // the size, and the empty name is refused by noteFrequency. For "C4" it moves to
                // 3, past the size of 2, and the loop ends.
                while (start <= pitch.size()) {
                    std::size_t plus = pitch.find('+', start);
                    if (plus == std::string::npos) plus = pitch.size();
                    const std::string name = pitch.substr(start, plus - start);
                    event.frequencies.push_back(name == "x" ? defaultHz : noteFrequency(name));
                    start = plus + 1;
                }
            }
            events.push_back(std::move(event));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("note " + std::to_string(index) + " ('" + token + "'): " + e.what());
        }
    }
    return events;
}

// Eight beats at tempo 120 last 8 * 60 / 120 = 4 seconds. Without tracks the result is 0.
double songSeconds(const Song& song)
{
    double longest = 0.0;
    for (const auto& track : song.tracks) {
        double beats = 0.0;
        for (const auto& e : track.notes) beats += e.beats;
        longest = std::max(longest, beats * 60.0 / song.tempo);
    }
    return longest;
}

Samples renderSong(const Song& song)
{
    const double secondsPerBeat = 60.0 / song.tempo;
    const double total = songSeconds(song) + song.tailSeconds;
    Samples mix(samplesFor(total), 0.0f);

    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        const Track& track = song.tracks[t];
        double onset = 0.0;
        for (std::size_t n = 0; n < track.notes.size(); ++n) {
            const NoteEvent& event = track.notes[n];
            const double length = event.beats * secondsPerBeat;
            // This is the last event, not the last sounding note: when a track ends in a rest, the
            // note before it is damped as usual.
            const bool last = n + 1 == track.notes.size();
            std::vector<double> freqs = event.frequencies;
            std::sort(freqs.begin(), freqs.end()); // strum from the lowest string up
            for (std::size_t v = 0; v < freqs.size(); ++v) {
                // With the default 12 ms, the notes of a three-note chord start 0, 12 and 24 ms
                // after the onset.
                const double start = onset + static_cast<double>(v) * track.strumMs / 1000.0;
                NoteSpec spec;
                spec.frequency = freqs[v];
                spec.decaySeconds = track.decaySeconds;
                spec.seed = noteSeed(t, n, v);
                // The last note rings out into the tail; the others are damped when the next begins.
                if (last) {
                    spec.seconds = std::max(total - start, 0.0);
                } else {
                    // Counted from the note's own start, so a strummed chord is damped all at
                    // once: in a step of 0.5 s the notes get 0.5, 0.488 and 0.476 s. The floor of
                    // 0 covers a strum that outlasts its step.
                    spec.dampAfter = std::max(onset + length - start, 0.0);
                    spec.seconds = *spec.dampAfter + ringAfter(track.voice);
                }
                Samples note = renderNote(track.voice, spec);
                // Every note steps in and out smoothly: a drum's or a shaker's first sample,
                // or a damped note cut at its end, would click inside the song.
                fadeEdges(note, kNoteEdgeMs, kNoteEdgeMs);
                const std::size_t offset = samplesFor(start);
                // Ringing that runs past the end of the mix is dropped.
                for (std::size_t i = 0; i < note.size() && offset + i < mix.size(); ++i)
                    mix[offset + i] += static_cast<float>(track.gain) * note[i];
            }
            // Advances by the written length, not by the strum or the ring, so tracks stay in
            // step; rests move it as well.
            onset += length;
        }
    }
    if (song.loop) {
        // What rings past the end is heard again at the start of the next round.
        const std::size_t length = std::max<std::size_t>(samplesFor(songSeconds(song)), 1);
        // The modulo folds a tail longer than the song over several rounds. For a 2 s song with a
        // 1.5 s tail, samples 96000 to 167999 land on 0 to 71999. Reads stay at or above `length`
        // and writes below it, so nothing is added twice.
        for (std::size_t i = length; i < mix.size(); ++i) mix[i % length] += mix[i];
        mix.resize(std::min(mix.size(), length));
    }
    return mix;
}

} // namespace synth
