#pragma once
// Text labels in two variants:
//  - Label: screen space, inside a rectangle of screen pixels (origin bottom-left), drawn
//    on the GUI pass (so above every camera) at its GUI depth; on an element of a UI
//    canvas (engine/ui), the canvas sets that rectangle from the element's and draws the
//    label in its tree order instead.
//  - WorldLabel: a renderer in world space, placed by its transform and sorted with the
//    sprites by sorting layer and order.
// Both show rich text (see rich_text.h) in the font "fonts/main" unless another is set;
// without a usable font they draw nothing (the font logs once).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/rect.h"
#include "engine/render/renderer.h"
#include "engine/text/font.h"
#include "engine/text/text_block.h"

namespace engine {

/// Where the lines sit vertically inside a Label's rectangle.
enum class VerticalAlignment { Top = 0, Middle = 1, Bottom = 2 };
constexpr auto enumValues(VerticalAlignment) {
    return std::array{VerticalAlignment::Top, VerticalAlignment::Middle, VerticalAlignment::Bottom};
}

class Label : public Behaviour {
public:
    /// Registered as "Label": text, color, fontSize, alignment, verticalAlignment, wordWrap,
    /// richText, screenPosition, screenSize, guiDepth, font.
    static void registerType();

    std::string text;
    /// Font size in pixels.
    int fontSize = 36;
    TextAlignment alignment = TextAlignment::Left;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
    /// Breaks lines to the rectangle's width.
    bool wordWrap = true;
    /// false: tags are shown as text (for plain text from outside the toy).
    bool richText = true;
    /// The rectangle in screen pixels, origin bottom-left of the screen.
    glm::vec2 screenPosition{0.0f, 0.0f};
    glm::vec2 screenSize{200.0f, 50.0f};
    /// The largest side of screenSize a scene file may give, in pixels.
    static constexpr float maxScreenSize = 100000.0f;
    /// GUI depth: lower draws on top.
    int guiDepth = 0;
    /// nullptr: the app's font "fonts/main".
    std::shared_ptr<Font> font;
    /// Screen pixels per font pixel (1; a canvas sets its scale for the labels it places).
    float pixelScale = 1.0f;

    /// The UI calls this in every frame in which the label belongs to a canvas: the canvas
    /// places it (screenPosition, screenSize, pixelScale) and draws it in its tree order,
    /// so the label does not draw itself on that frame's GUI pass.
    void placeOnCanvas(std::uint64_t frame) { canvasFrame_ = frame; }

    /// Colour of the text outside colour tags; alpha fades the whole label.
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    Rect rect() const { return {screenPosition.x, screenPosition.y, screenSize.x, screenSize.y}; }
    void setRect(const Rect& r) {
        screenPosition = r.position();
        screenSize = r.size();
    }

    /// The screen rectangle the rendered text covers this frame (empty when nothing shows).
    Rect textRect();
    /// The rendered text (nullptr for empty text or without a font), brought up to date.
    const std::shared_ptr<Texture>& renderedText();
    const TextBlock& block() const { return block_; }

    void onGUI() override;

private:
    Color color_ = Color::white();
    TextBlock block_;
    std::shared_ptr<Font> defaultFont_;
    std::uint64_t canvasFrame_ = 0;
};

class WorldLabel : public Renderer {
public:
    /// Registered as "WorldLabel": text, color, fontSize, alignment, wrapWidth,
    /// pixelsPerUnit, font and the fields of "Renderer".
    static void registerType();

    std::string text;
    /// Font size in pixels of the rendered text; shown at pixelsPerUnit pixels per world unit.
    int fontSize = 36;
    /// Left: the text starts at the object's position; Center: centred on it; Right: ends
    /// at it. Vertically the text is always centred on the position.
    TextAlignment alignment = TextAlignment::Center;
    /// Breaks lines at this width in world units; 0: only at "\n".
    float wrapWidth = 0.0f;
    float pixelsPerUnit = 100.0f;
    /// nullptr: the app's font "fonts/main".
    std::shared_ptr<Font> font;

    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    const TextBlock& block() const { return block_; }

    void draw(RenderContext& context) override;
    Bounds worldBounds() const override;

private:
    /// The text's rectangle in local units, bottom-left and top-right corners.
    bool localRect(glm::vec2& min, glm::vec2& max) const;
    const std::shared_ptr<Texture>& refresh() const;

    Color color_ = Color::white();
    mutable TextBlock block_;
    mutable std::shared_ptr<Font> defaultFont_;
};

} // namespace engine
