#pragma once
// A scrolling text window for long plain texts (the privacy policy), as a UI element: it
// keeps the whole text wrapped into lines and shows `visibleLines` of them in the Label on
// its own object; a finger (or the mouse) dragged up or down on the element scrolls it
// line by line, following the pointer. Only the lines in view are ever rendered, so a long
// text costs no more than a screenful. scrollBy() and scrollToTop() do the same from code
// or editor-wired events.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class Label;
}

class PolicyScroll : public engine::Behaviour,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
public:
    /// Registered as "PolicyScroll": visibleLines, charactersPerLine; methods scrollBy,
    /// scrollToTop.
    static void registerType();

    /// Lines shown at once.
    int visibleLines = 12;
    /// Wrap width in characters (from the label's rectangle and font size when 0).
    int charactersPerLine = 0;

    /// Replaces the text and scrolls to the top.
    void setText(const std::string& text);
    /// Moves the window by whole lines (positive: further down the text), within the text.
    void scrollBy(int lines);
    void scrollToTop() { scrollBy(-firstLine_); }

    int firstLine() const { return firstLine_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    void onBeginDrag(engine::PointerEventData& data) override;
    void onDrag(engine::PointerEventData& data) override;
    void onEndDrag(engine::PointerEventData& data) override;

private:
    engine::Label* label();
    void show();
    int wrapWidth();

    std::vector<std::string> lines_;
    int firstLine_ = 0;
    float dragStartY_ = 0;
    int dragStartLine_ = 0;
};
