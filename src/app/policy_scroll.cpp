/*
 * Wraps a text into lines once and then shows a moving window of them in the label on the same
 * object. setText() fills `lines_` and resets the window; drags and code calls both go through
 * scrollBy(), which clamps `firstLine_` and calls show() to rebuild the label text. Widths are
 * counted in code points, not bytes or pixels. A drag remembers its starting pointer and line, so
 * onBeginDrag() has to come before onDrag().
 */
#include "src/app/policy_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/text/label.h"

namespace {

/// Bytes of the UTF-8 sequence starting with `lead`.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    // Stray continuation bytes and invalid leads count as one, so loops that step by this length
    // always move forward.
    return 1;
}

/// Breaks one paragraph between words into lines of at most `width` characters (a longer
/// word is cut).
void wrapParagraph(std::string_view paragraph, int width, std::vector<std::string>& out) {
    std::string line;
    int lineChars = 0;
    std::size_t i = 0;
    auto flush = [&] {
        out.push_back(line);
        line.clear();
        lineChars = 0;
    };
    // With width 8, "one two three" gives "one two" (3 + 1 + 3 = 7) and then "three", because 7 +
    // 1 + 5 exceeds 8. Leading spaces vanish, while repeated spaces inside a line survive as empty
    // words that each add a space.
    while (i < paragraph.size()) {
        std::size_t end = paragraph.find(' ', i);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string_view word = paragraph.substr(i, end - i);
        int wordChars = 0;
        for (std::size_t k = 0; k < word.size(); k += sequenceLength(static_cast<unsigned char>(word[k]))) ++wordChars;
        if (lineChars > 0 && lineChars + 1 + wordChars > width) flush();
        // `line` is empty here, since a word this long has already forced a flush, so the pieces
        // stay in order. With width 4, "abcdefghij" yields "abcd" and "efgh", and "ij" starts the
        // next line. `width` must be at least 1 or the loop would not end; wrapWidth() guarantees
        // that.
        while (wordChars > width) {
            std::size_t cut = 0;
            for (int n = 0; n < width && cut < word.size(); ++n) cut += sequenceLength(static_cast<unsigned char>(word[cut]));
            out.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
            wordChars -= width;
        }
        if (lineChars > 0) {
            line.push_back(' ');
            ++lineChars;
        }
        line.append(word);
        lineChars += wordChars;
        i = end + 1;
    }
    // Runs even for an empty paragraph, which is how blank lines in the text are kept.
    flush();
}

} // namespace

void PolicyScroll::registerType() {
    engine::registerType<PolicyScroll>("PolicyScroll")
        .field("visibleLines", &PolicyScroll::visibleLines)
        .field("charactersPerLine", &PolicyScroll::charactersPerLine)
        .method("scrollBy", &PolicyScroll::scrollBy)
        .method("scrollToTop", &PolicyScroll::scrollToTop);
}

engine::Label* PolicyScroll::label() { return gameObject().getComponent<engine::Label>(); }

// A label 400 wide with font size 20 gives 400 / 11, cut to 36 characters. The 40 covers a missing
// label and also avoids dividing by a zero font size.
int PolicyScroll::wrapWidth() {
    if (charactersPerLine > 0) return charactersPerLine;
    engine::Label* l = label();
    if (!l || l->fontSize <= 0) return 40;
    // Rounded glyphs of this font average a little over half the font size in width.
    return std::max(8, static_cast<int>(l->screenSize.x / (static_cast<float>(l->fontSize) * 0.55f)));
}

void PolicyScroll::setText(const std::string& text) {
    lines_.clear();
    const int width = wrapWidth();
    std::size_t start = 0;
    // The `<=` lets an empty text, or the end after a final "\n", still produce one blank line.
    // The wrap width is measured once per call, so a label resized later keeps its old line breaks
    // until the text is set again.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        wrapParagraph(std::string_view(text).substr(start, end - start), width, lines_);
        start = end + 1;
    }
    firstLine_ = 0;
    show();
}

void PolicyScroll::scrollBy(int lines) {
    // With 30 lines and 12 visible the last start is 18, so moving 10 down from 15 stops at 18. A
    // text shorter than the window stays at 0.
    const int last = std::max(0, lineCount() - std::max(1, visibleLines));
    firstLine_ = std::clamp(firstLine_ + lines, 0, last);
    show();
}

void PolicyScroll::show() {
    engine::Label* l = label();
    if (!l) return;
    // The lines are already broken to width; a second wrap by the label would make more rows than
    // visibleLines.
    l->wordWrap = false;
    std::string shown;
    const int end = std::min(lineCount(), firstLine_ + std::max(1, visibleLines));
    for (int i = firstLine_; i < end; ++i) {
        if (i > firstLine_) shown.push_back('\n');
        shown += lines_[static_cast<std::size_t>(i)];
    }
    l->text = std::move(shown);
}

void PolicyScroll::onBeginDrag(engine::PointerEventData& data) {
    dragStartY_ = data.position.y;
    dragStartLine_ = firstLine_;
}

// The target is measured from the start of the drag, not from the previous event, so rounding does
// not add up. With 20 pixels per line, a drag of 50 up gives 2.5, rounded to 3 lines past the
// starting line.
void PolicyScroll::onDrag(engine::PointerEventData& data) {
    engine::Label* l = label();
    if (!l || lines_.empty()) return;
    // Screen pixels per line: the label's rectangle holds visibleLines lines.
    const float lineHeight = std::max(1.0f, l->screenSize.y / static_cast<float>(std::max(1, visibleLines)));
    // Dragging up brings later lines into view.
    const int target = dragStartLine_ + static_cast<int>(std::lround((data.position.y - dragStartY_) / lineHeight));
    scrollBy(target - firstLine_);
}

void PolicyScroll::onEndDrag(engine::PointerEventData& data) { onDrag(data); }
