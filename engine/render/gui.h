#pragma once
// The immediate-mode GUI pass: components call these from onGUI(); the draws of a frame
// are collected and drawn after every camera, sorted by depth (a LOWER depth is drawn ON
// TOP; equal depths in call order). Without a render system in the current world they do
// nothing.

#include <memory>

#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace engine {

class Texture;

class Gui {
public:
    /// Stretches the texture over a screen rectangle (pixels, origin bottom-left), tinted
    /// by `color` (alpha = opacity). The texture is kept alive until it is drawn.
    static void drawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture, const Color& color,
                            int depth);
    /// The same with the current GUI colour and depth.
    static void drawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture);

    /// The current GUI colour and depth of the current world (for code that sets them
    /// before drawing; white and 0 at start, and without render lists).
    static Color color();
    static void setColor(const Color& color);
    static int depth();
    static void setDepth(int depth);
};

} // namespace engine
