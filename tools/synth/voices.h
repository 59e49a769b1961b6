#pragma once

#include "tools/synth/samples.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace synth {

/// The synthesiser's instruments.
enum class Voice {
    Pluck,  ///< plucked string (Karplus-Strong with a lowpass loop, pick noise and body resonance)
    Bell,   ///< struck bell: additive, slightly inharmonic partials, the higher ones dying faster
    Bar,    ///< struck wooden bar: a clear fundamental and a few inharmonic partials that die fast, plus a mallet knock
    Drum,   ///< toy drum: a sine sweeping down to the note plus a noise hit
    Shaker, ///< one shake of a maraca: a burst of high-passed noise (the note is ignored)
    Pop,    ///< button pop-in: a short soft blip rising from the note by an octave and a half
    Sine,   ///< pure sine for tests, starting at its positive peak (cosine phase)
};

/// The voice with this recipe name ("pluck", "bell", "bar", "drum", "shaker", "pop", "sine"), or none.
std::optional<Voice> parseVoice(std::string_view name);

/// Recipe names of all voices, for error messages: "pluck, bell, bar, drum, shaker, pop, sine".
std::string_view voiceNames();

/// How one note is played.
struct NoteSpec {
    double frequency = 440.0; ///< Hz; voices with no pitch ignore it
    double seconds = 1.0;     ///< length of the returned buffer
    /// Time in seconds after which a plucked string is damped (a song's next note); none = ring freely.
    std::optional<double> dampAfter;
    /// Pluck: time for the string to fall by 60 dB; none = a natural value for the pitch.
    std::optional<double> decaySeconds;
    std::uint32_t seed = 1;   ///< noise seed: the same spec always gives the same samples
};

/// Renders one note of `voice`: exactly samplesFor(spec.seconds) samples, unnormalised
/// (peaks roughly around 1), with its attack at sample 0.
Samples renderNote(Voice voice, const NoteSpec& spec);

/// Natural 60 dB decay time in seconds of a plucked string at `frequency` Hz: low strings ring longer.
double naturalPluckDecay(double frequency);

} // namespace synth
