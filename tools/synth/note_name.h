#pragma once

#include <string_view>

namespace synth {

/// Frequency in Hz of a note name in scientific pitch notation, equal temperament with A4 = 440 Hz:
/// a letter A-G (either case), an optional accidental ('#' sharp or 'b' flat) and an octave 0-8,
/// e.g. "C4" (middle C, 261.63 Hz), "F#3", "Bb2".
/// Throws std::invalid_argument with a message naming the text when it is not such a name.
double noteFrequency(std::string_view name);

} // namespace synth
