/*
 * Splits tagged text into styled runs in one pass from left to right. Text is collected until a
 * tag is found, stored in the style in force so far, and only then does the tag change the style.
 * Whatever is not a valid tag goes through the same path as text, so no characters are lost.
 */
#include "engine/text/rich_text.h"

namespace engine {
namespace {

// Counters and a stack, so tags of different kinds may close in any order: after two <b>, one </b>
// still leaves bold on, and </color> returns to the enclosing colour.
struct Style {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
};

} // namespace

std::vector<TextRun> parseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    Style style;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        TextRun r;
        r.bold = style.bold > 0;
        r.italic = style.italic > 0;
        r.hasColor = !style.colors.empty();
        if (r.hasColor) r.color = style.colors.back();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Colours are compared only when both runs have one.
            if (last.bold == r.bold && last.italic == r.italic && last.hasColor == r.hasColor &&
                (!r.hasColor || last.color == r.color)) {
                last.text.append(piece);
                return;
            }
        }
        r.text = std::string(piece);
        runs.push_back(std::move(r));
    };
    // Applies the tag if it is one we know and it fits the current nesting.
    auto applyTag = [&](std::string_view tag) {
        if (tag == "b") return ++style.bold, true;
        if (tag == "i") return ++style.italic, true;
        if (tag == "/b") return style.bold > 0 ? (--style.bold, true) : false;
        if (tag == "/i") return style.italic > 0 ? (--style.italic, true) : false;
        if (tag == "/color") return !style.colors.empty() ? (style.colors.pop_back(), true) : false;
        if (tag.starts_with("color=")) {
            std::string_view value = tag.substr(6);
            // Quotes are stripped only as a matching pair.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            Color c;
            if (!parseHexColor(value, c)) return false;
            style.colors.push_back(c);
            return true;
        }
        return false;
    };

    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::size_t close = text.find('>', i + 1);
        std::size_t nextOpen = text.find('<', i + 1);
        // In "a < b <i>c" the first "<" meets another before any ">", so it is text and <i> still
        // counts.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i; // a lone "<": text
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        append(text.substr(start, i - start)); // text before the tag, in the old style
        if (applyTag(tag)) {
            start = i = close + 1;
        } else {
            // Not a tag: keep it as text from where it began.
            start = i;
            // Nothing is skipped here, since no "<" lies between the brackets. The piece joins the
            // run before it, as the style has not changed.
            i = close + 1;
            append(text.substr(start, i - start));
            start = i;
        }
    }
    // The remainder, including any lone "<"; tags left open simply last to the end.
    append(text.substr(start));
    return runs;
}

} // namespace engine
