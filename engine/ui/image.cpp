/*
 * Draws a sprite, or a flat rectangle when there is none, into the element's local rectangle, and
 * also holds the out-of-line members of Graphic. drawUi() leaves early for a missing RectTransform
 * or zero alpha, then takes one of three paths: flat colour, a grid of nine parts, or one
 * stretched picture. The matrix it is given maps local units to target pixels, and the colour
 * passed on is the element's colour times its tint.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_context.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {
// Created on first use and then shared by the images that have no sprite.
std::shared_ptr<Texture>& whiteTexture() {
    static std::shared_ptr<Texture> t = Texture::solid(4, 4, 255, 255, 255, 255, "ui/white");
    return t;
}
} // namespace

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

void Graphic::registerType() {
    // The cast is there because setEnabled is inherited: its address has the base class's member
    // type, and this makes it a member pointer of Graphic.
    engine::registerType<Graphic>("Graphic")
        .field("raycastTarget", &Graphic::raycastTarget)
        .property<Color>("color", &Graphic::color, &Graphic::setColor)
        .property<bool>("enabled", &Graphic::enabled, &Graphic::setEnabled)
        .method("setEnabled", static_cast<void (Graphic::*)(bool)>(&Graphic::setEnabled));
}

void Image::listTextures(std::vector<Texture*>& out) const {
    if (sprite_ && sprite_->texture()) out.push_back(sprite_->texture().get());
}

void Image::drawUi(RenderContext& context, const glm::mat4& toTarget) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Color c = drawColor();
    if (c.a <= 0.0f) return;
    const Rect r = rt->rect();
    if (!sprite_ || !sprite_->texture()) {
        // White multiplied by the colour gives the plain colour.
        if (whiteTexture()) context.drawTexture(*whiteTexture(), {}, {r.x, r.y}, {r.xMax(), r.yMax()}, toTarget, c);
        return;
    }
    Texture& tex = *sprite_->texture();
    const Rect src = sprite_->rect();
    // A border of zero has no corners to keep, so it falls through to the simple path.
    if (imageType == ImageType::Sliced && sliceBorder > 0.0f) {
        // Borders in the source (pixels) and on screen (canvas units), shrunk where the
        // rectangle is smaller than two borders.
        const float bs = std::min({sliceBorder, src.width * 0.5f, src.height * 0.5f});
        // With a border of 20 and a rectangle 30 wide and 100 high, bx shrinks to 15 and by stays
        // 20. The left and right columns then meet in the middle instead of crossing.
        const float bx = std::min(bs, r.width * 0.5f), by = std::min(bs, r.height * 0.5f);
        const float sx[4] = {src.x, src.x + bs, src.xMax() - bs, src.xMax()};
        const float sy[4] = {src.y, src.y + bs, src.yMax() - bs, src.yMax()}; // from the top
        float dx[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
        // Runs downwards to pair with sy, which counts from the sprite's top; reversing one alone
        // would flip the rows.
        float dy[4] = {r.yMax(), r.yMax() - by, r.y + by, r.y}; // top to bottom
        glm::mat4 m = toTarget;
        // Without rotation the grid goes to whole target pixels, so neighbouring parts share
        // their edges exactly (fractional edges leave hairline seams between them).
        if (toTarget[0][1] == 0.0f && toTarget[1][0] == 0.0f) {
            // Applies scale and offset here: with scale 1.5 and offset 10, x = 15 becomes 32.5 and
            // rounds to 33. The matrix must then become the identity, or the mapping would be
            // applied twice.
            for (float& x : dx) x = std::round(toTarget[0][0] * x + toTarget[3][0]);
            for (float& y : dy) y = std::round(toTarget[1][1] * y + toTarget[3][1]);
            m = glm::mat4(1.0f);
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const Rect part{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
                // Skips parts with no area, such as the middle column when two borders use up the
                // sprite's or the rectangle's width.
                if (part.width <= 0 || part.height <= 0 || dx[col + 1] == dx[col] || dy[row] == dy[row + 1]) continue;
                // Corners as the matrix sees them: the part's top edge at dy[row].
                context.drawTexture(tex, part, {dx[col], dy[row + 1]}, {dx[col + 1], dy[row]}, m, c);
            }
        return;
    }
    glm::vec2 lo{r.x, r.y}, hi{r.xMax(), r.yMax()};
    if (preserveAspect && src.width > 0 && src.height > 0 && r.width > 0 && r.height > 0) {
        // The smaller ratio makes both sides fit: a 200 x 100 sprite in a 300 x 300 rectangle gets
        // k = 1.5 and is drawn 300 x 150, centred on the rectangle, not on its pivot.
        const float k = std::min(r.width / src.width, r.height / src.height);
        const glm::vec2 size{src.width * k, src.height * k};
        const glm::vec2 centre = (lo + hi) * 0.5f;
        lo = centre - size * 0.5f;
        hi = centre + size * 0.5f;
    }
    context.drawTexture(tex, src, lo, hi, toTarget, c);
}

void Image::registerType() {
    engine::registerType<Image>("Image")
        .inherit<Graphic>()
        .field("imageType", &Image::imageType)
        .field("sliceBorder", &Image::sliceBorder)
        .field("preserveAspect", &Image::preserveAspect)
        .property<std::shared_ptr<Sprite>>("sprite", &Image::sprite, &Image::setSprite);
}

} // namespace engine
