/*
 * Checks the two text helpers of Tools with accented UTF-8 input, where one visible letter may
 * take several bytes. Both are pure string functions driven by tables, except that broken UTF-8
 * also leaves an error in the log.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "src/app/tools.h"

using Helpers::Tools;

namespace {

TEST(ToolsRemoveDiacritics, DropsNonSpacingMarks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ação", "acao"},
        {"Canción niño", "Cancion nino"},
        {"ÉÀÜÕÇ", "EAUOC"},
        {"e\xCC\x81", "e"},   // a combining accent given separately
        {"plain text", "plain text"},
        {"", ""},
        {"ß ø ł", "ß ø ł"},  // no decomposition: unchanged
        {"\xEF\xAC\x81", "\xEF\xAC\x81"}, // the ligature "fi" is not a compatibility target here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Tools::RemoveDiacritics(c.in), c.out);
    }
}

TEST(ToolsRemoveDiacritics, InvalidUtf8IsLoggedAndKept) {
    engine::LogCapture log;
    // The bytes FF and FE never occur in UTF-8. The whole input comes back, including the valid
    // "ab" before them.
    const std::string broken = "ab\xFF\xFE";
    EXPECT_EQ(Tools::RemoveDiacritics(broken), broken);
    EXPECT_EQ(log.errors("RemoveDiacritics"), 1u);
}

TEST(ToolsFirstLetterToUpper, UpperCasesTheFirstCharacter) {
    struct Case {
        // Optional on both sides, so that no value and an empty string stay distinct results.
        std::optional<std::string> in, out;
    };
    const Case cases[] = {
        {"a", "A"}, {"abc", "Abc"}, {"", ""}, {std::nullopt, std::nullopt},
        {"ñandú", "Ñandú"}, {"éa", "Éa"}, {"ABC", "ABC"}, {"1x", "1x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.value_or("<none>"));
        EXPECT_EQ(Tools::FirstLetterToUpper(c.in), c.out);
    }
}

} // namespace
