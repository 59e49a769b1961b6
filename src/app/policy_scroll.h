#pragma once
// A scrolling text window for long plain texts (the privacy policy): it keeps the whole
// text wrapped into lines and shows `visibleLines` of them in the Label on its own object.
// The label's rectangle and font size follow an area of `areaSize` world units centred on
// the object, through the main camera, so the text sits inside its panel on any screen.
// A finger (or the mouse, held) dragged up or down inside the label's rectangle scrolls it;
// scrollBy() does the same from code. Only the visible lines are ever rendered, so a long
// text costs no more than a screenful.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {
class Label;
}

class PolicyScroll : public engine::Behaviour {
public:
    /// Registered as "PolicyScroll": visibleLines, charactersPerLine, areaSize; methods scrollBy,
    /// scrollToTop.
    static void registerType();

    /// Lines shown at once.
    int visibleLines = 12;
    /// Wrap width in characters (the label's rectangle over its font size when 0).
    int charactersPerLine = 0;
    /// World size of the text area (0 x 0: keep the label's own rectangle and font size).
    glm::vec2 areaSize{0.0f, 0.0f};

    /// Replaces the text and scrolls to the top.
    void setText(const std::string& text);
    /// Moves the window by whole lines (positive: further down the text), within the text.
    void scrollBy(int lines);
    void scrollToTop() { scrollBy(-firstLine_); }

    int firstLine() const { return firstLine_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    void update() override;

private:
    engine::Label* label();
    void fitToArea(engine::Label& l);
    void show();
    int wrapWidth();

    std::vector<std::string> lines_;
    int firstLine_ = 0;
    int dragFinger_ = -2; // -2: no drag; -1: the mouse; else the finger id
    float dragStartY_ = 0;
    int dragStartLine_ = 0;
};
