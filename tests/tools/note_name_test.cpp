/*
 * Checks note-name parsing through the frequency it yields and, for text that is not a note,
 * through the exception message.
 */
#include "tools/synth/note_name.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct NamedNote {
    const char* name;
    double hz;
};

TEST(NoteName, EqualTemperamentFromA440)
{
    const NamedNote cases[] = {
        {"A4", 440.0},    {"C4", 261.6256}, {"c4", 261.6256}, {"F#3", 184.9972}, {"Gb3", 184.9972},
        {"Bb2", 116.5409}, {"C0", 16.3516}, {"B8", 7902.133}, {"E5", 659.2551}, {"Cb4", 246.9417},
    };
    // The tolerance scales with the pitch: about 0.00016 Hz at C0 but 0.08 Hz at B8. Cb4 expects
    // B3's frequency, since the flat crosses below the octave's C.
    for (const auto& c : cases) EXPECT_NEAR(synth::noteFrequency(c.name), c.hz, c.hz * 1e-5) << c.name;
}

TEST(NoteName, RefusesWhatIsNotANoteAndNamesIt)
{
    for (const char* bad : {"H4", "C9", "C", "", "C#b4", "4C", "C-1", "x", "C4 ", "E#"}) {
        try {
            synth::noteFrequency(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("unknown note name '" + std::string(bad) + "'"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
