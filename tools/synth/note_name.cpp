/*
 * Turns a note name into a frequency by counting semitones as a MIDI number and scaling from A4:
 * Bb2 is 12 * 3 + 11 - 1 = 46, which is 23 semitones below 69, so about 116.54 Hz.
 */
#include "tools/synth/note_name.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace synth {

double noteFrequency(std::string_view name)
{
    auto fail = [&]() -> double {
        throw std::invalid_argument("unknown note name '" + std::string(name) +
                                    "' (expected a letter A-G, an optional # or b and an octave 0-8,"
                                    " e.g. C4, F#3, Bb2)");
    };
    // Guards the reads of name[1] and name[pos] below.
    if (name.size() < 2 || name.size() > 3) return fail();

    // Semitones of the natural notes above C within one octave.
    static constexpr int kNatural[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char letter = name[0];
    // Only the letter is folded to upper case; a flat must stay a small b, so "bb2" is accepted
    // and "BB2" is refused.
    if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return fail();
    int semitone = kNatural[letter - 'A'];

    std::size_t pos = 1;
    if (name.size() == 3) {
        if (name[1] == '#') semitone += 1;
        else if (name[1] == 'b') semitone -= 1;
        else return fail();
        pos = 2;
    }
    char octaveChar = name[pos];
    if (octaveChar < '0' || octaveChar > '8') return fail();
    int octave = octaveChar - '0';

    // An accidental may cross the octave: Cb4 gives 60 - 1 = 59, the same as B3.
    int midi = 12 * (octave + 1) + semitone; // C4 = 60, A4 = 69
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

} // namespace synth
