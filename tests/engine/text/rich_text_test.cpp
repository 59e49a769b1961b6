// Parsing of the rich-text tags.

#include <gtest/gtest.h>

#include "engine/text/rich_text.h"

namespace {

using engine::Color;
using engine::TextRun;

// The builders start from a default TextRun, so a case states just the styles it expects to
// differ.
TextRun plain(std::string t) {
    TextRun r;
    r.text = std::move(t);
    return r;
}
TextRun bold(std::string t) {
    TextRun r = plain(std::move(t));
    r.bold = true;
    return r;
}
// The values are positional and follow TextRun's member order. The true marks the run as having
// its own colour, which keeps it distinct from text that takes the label's colour.
TextRun colored(std::string t, Color c, bool b = false) { return {std::move(t), b, false, true, c}; }

const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};

struct ParseCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class RichText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichText, SplitsIntoStyledRuns) { EXPECT_EQ(engine::parseRichText(GetParam().text), GetParam().runs); }

// Malformed or unknown tags stay in the text unchanged. In the nested case the inner colour
// replaces the outer one, which returns after the inner close. Alpha 80 in hexadecimal is 128,
// hence 128 / 255; six digits give alpha 1. The names become test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichText,
    ::testing::Values(
        ParseCase{"Empty", "", {}},
        ParseCase{"Plain", "Hola, niño", {plain("Hola, niño")}},
        ParseCase{"Bold", "a <b>big</b> b", {plain("a "), bold("big"), plain(" b")}},
        ParseCase{"Colour", "<color=#FF0000>red</color>", {colored("red", red)}},
        ParseCase{"QuotedColourWithAlpha", "<color=\"#00FF0080\">g</color>", {colored("g", {0, 1, 0, 128 / 255.0f})}},
        ParseCase{"Nested", "<color=#FF0000>r<color=#00FF00>g</color><b>R</b></color>",
                  {colored("r", red), colored("g", green), colored("R", red, true)}},
        ParseCase{"UnclosedTagRunsToTheEnd", "<b>bold", {bold("bold")}},
        ParseCase{"UnknownTagIsText", "<size=20>x</size>", {plain("<size=20>x</size>")}},
        ParseCase{"BadColourIsText", "<color=#GG0000>x</color>", {plain("<color=#GG0000>x</color>")}},
        ParseCase{"StrayCloseIsText", "a</b>", {plain("a</b>")}},
        ParseCase{"LoneAngleBracket", "1 < 2 <b>y</b>", {plain("1 < 2 "), bold("y")}},
        ParseCase{"NoClosingBracket", "a <b", {plain("a <b")}},
        ParseCase{"LineBreaksStay", "a\n<b>b</b>", {plain("a\n"), bold("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
