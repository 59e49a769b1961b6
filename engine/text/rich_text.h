#pragma once
// Rich text: a label's text with simple tags.
//   <b>bold</b>              bold
//   <i>italic</i>            italic
//   <color=#RRGGBB>..</color> or <color=#RRGGBBAA>: the colour of the enclosed text
// Tags nest. Anything else between angle brackets (an unknown or malformed tag, a closing
// tag that closes nothing, a lone "<") is shown as text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace engine {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    /// Set by a colour tag; otherwise the label's colour applies.
    bool hasColor = false;
    Color color;
    bool operator==(const TextRun&) const = default;
};

/// Splits tagged text into runs of one style (adjacent runs of equal style are merged;
/// empty text gives no runs).
std::vector<TextRun> parseRichText(std::string_view text);

} // namespace engine
