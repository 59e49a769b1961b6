#pragma once
// Graphics: UI elements that draw something in their RectTransform's rectangle (Image)
// and can be hit by the UI ray cast. The colour is the element's own (scenes and fades set
// it); the tint is a second colour multiplied in by widgets that show a state (a pressed
// button), so a fade and a press never overwrite each other.

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/rect.h"

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class RectTransform;
class RenderContext;
class Texture;

class Graphic : public Behaviour {
public:
    /// Registers the abstract "Graphic" (color, raycastTarget, enabled); graphic types
    /// inherit it with .inherit<Graphic>().
    static void registerType();

    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }
    /// The colour drawn: color times tint.
    Color drawColor() const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
    }

    /// Whether the UI ray cast (pointer events, isPointerOverUi) can hit the element. An
    /// element with alpha 0 is still hit: invisible hit areas are useful.
    bool raycastTarget = true;

    /// The RectTransform of the same object (nullptr when it has none).
    RectTransform* rectTransform() const;

    /// Draws into the element's local rectangle; `toTarget` maps the element's local units
    /// to the render target's pixels (origin top-left).
    virtual void drawUi(RenderContext& context, const glm::mat4& toTarget) = 0;
    /// Adds the textures that the next draw may use, so that the UI system decodes the
    /// pictures of a frame together before drawing it (see Texture); one left out is decoded
    /// when it is drawn.
    virtual void listTextures(std::vector<Texture*>& out) const { (void)out; }

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
};

} // namespace engine
