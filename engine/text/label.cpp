/*
 * Draws text as a textured rectangle, on the screen or in the world. Both labels copy their public
 * fields into a TextSettings, hand it to their text block and size the rectangle from the texture
 * that comes back. Measuring is what refreshes the block, so the drawing methods measure first and
 * read the block's texture afterwards.
 */
#include "engine/text/label.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/gui.h"
#include "engine/render/render_context.h"

namespace engine {
namespace {
// Returns a reference to one of its arguments, so the result must not outlive them. The fallback
// is kept once loaded; while it is null, every call asks for the main font again.
const std::shared_ptr<Font>& chooseFont(const std::shared_ptr<Font>& set, std::shared_ptr<Font>& fallback) {
    if (set) return set;
    if (!fallback) fallback = Font::main();
    return fallback;
}
} // namespace

// Label ----------------------------------------------------------------------------------

const std::shared_ptr<Texture>& Label::renderedText() {
    TextSettings s;
    s.text = text;
    s.color = color_;
    // Rendering at the scaled size avoids stretching the texture: size 36 at scale 1.5 is rendered
    // at 54. The lower bound keeps a tiny scale from rounding to 0.
    s.fontSize = pixelScale == 1.0f ? fontSize : std::max(1, static_cast<int>(std::lround(fontSize * pixelScale)));
    s.alignment = alignment;
    // A width beyond the limit (set in code; files are refused) must not reach the int.
    s.wrapWidth = wordWrap && screenSize.x > 0 ? static_cast<int>(std::min(screenSize.x, maxScreenSize)) : 0;
    s.richText = richText;
    return block_.update(s, chooseFont(font, defaultFont_));
}

Rect Label::textRect() {
    const auto& tex = renderedText();
    if (!tex) return {};
    const Rect r = rect();
    const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    // Starts at the bottom-left corner, which already serves Left and Bottom. In a rectangle at x
    // 10 and 200 wide, centred text 81 wide starts at 69.5, rounded to 70. Text larger than the
    // rectangle sticks out.
    float x = r.x, y = r.y;
    if (alignment == TextAlignment::Center) x = r.x + (r.width - w) * 0.5f;
    if (alignment == TextAlignment::Right) x = r.xMax() - w;
    if (verticalAlignment == VerticalAlignment::Top) y = r.yMax() - h;
    if (verticalAlignment == VerticalAlignment::Middle) y = r.y + (r.height - h) * 0.5f;
    // Whole pixels keep the glyphs sharp.
    return {std::round(x), std::round(y), w, h};
}

void Label::onGUI() {
    // Zero means never placed on a canvas. An older frame number does not match, so a label that
    // leaves its canvas draws itself again.
    if (canvasFrame_ != 0 && canvasFrame_ == Time::frameCount()) return; // its canvas draws it
    if (text.empty() || color_.a <= 0) return;
    const Rect where = textRect();
    // The text colour already went into the block's settings, so the tint is white and carries
    // only the alpha.
    if (const auto& tex = block_.texture())
        Gui::drawTexture(where, tex, Color{1, 1, 1, color_.a}, guiDepth);
}

void Label::registerType() {
    engine::registerType<Label>("Label")
        .field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .range("fontSize", 1, Font::maxSize)
        .field("alignment", &Label::alignment)
        .field("verticalAlignment", &Label::verticalAlignment)
        .field("wordWrap", &Label::wordWrap)
        .field("richText", &Label::richText)
        .field("screenPosition", &Label::screenPosition)
        .field("screenSize", &Label::screenSize)
        .range("screenSize", 0, maxScreenSize)
        .field("guiDepth", &Label::guiDepth)
        .field("font", &Label::font)
        .property<Color>("color", &Label::color, &Label::setColor)
        .property<bool>("enabled", &Label::enabled, &Label::setEnabled);
}

// WorldLabel -------------------------------------------------------------------------------

const std::shared_ptr<Texture>& WorldLabel::refresh() const {
    TextSettings s;
    s.text = text;
    s.color = color_;
    s.fontSize = fontSize;
    s.alignment = alignment;
    // World units become font pixels: 2.5 units at 100 pixels per unit wrap at 250. A tiny
    // positive width becomes 1, because 0 would turn wrapping off.
    s.wrapWidth = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth * pixelsPerUnit))) : 0;
    return block_.update(s, chooseFont(font, defaultFont_));
}

bool WorldLabel::localRect(glm::vec2& min, glm::vec2& max) const {
    const auto& tex = refresh();
    // Written as a negated comparison so that NaN is rejected along with zero and negative values
    // before the division.
    if (!tex || !(pixelsPerUnit > 0)) return false;
    const float w = static_cast<float>(tex->width()) / pixelsPerUnit;
    const float h = static_cast<float>(tex->height()) / pixelsPerUnit;
    // A texture 300 pixels wide at 100 per unit is 3 units: -1.5 to 1.5 centred, 0 to 3 for Left,
    // -3 to 0 for Right.
    float left = -w * 0.5f;
    if (alignment == TextAlignment::Left) left = 0;
    if (alignment == TextAlignment::Right) left = -w;
    min = {left, -h * 0.5f};
    max = {left + w, h * 0.5f};
    return true;
}

void WorldLabel::draw(RenderContext& context) {
    glm::vec2 lo, hi;
    if (text.empty() || color_.a <= 0 || !localRect(lo, hi)) return;
    context.drawTexture(*block_.texture(), {}, lo, hi, transform().localToWorldMatrix(), Color{1, 1, 1, color_.a});
}

Bounds WorldLabel::worldBounds() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    glm::vec2 lo, hi;
    // With nothing to measure, the bounds shrink to the object's position, the matrix's
    // translation column. Alpha is not tested here, so a fully faded label keeps its full bounds.
    if (text.empty() || !localRect(lo, hi)) return Bounds::at(glm::vec3(m[3]));
    return Bounds::ofRect(m, lo, hi);
}

void WorldLabel::registerType() {
    engine::registerType<WorldLabel>("WorldLabel")
        .inherit<Renderer>()
        .field("text", &WorldLabel::text)
        .field("fontSize", &WorldLabel::fontSize)
        .range("fontSize", 1, Font::maxSize)
        .field("alignment", &WorldLabel::alignment)
        .field("wrapWidth", &WorldLabel::wrapWidth)
        .field("pixelsPerUnit", &WorldLabel::pixelsPerUnit)
        .field("font", &WorldLabel::font)
        .property<Color>("color", &WorldLabel::color, &WorldLabel::setColor);
}

} // namespace engine
