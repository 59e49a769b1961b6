#pragma once
// A block of rich text laid out in lines and rendered into one texture, re-rendered only
// when something that changes its pixels changes (the text, the colour's red, green or
// blue, the size, the alignment, the wrap width or the font). The colour's alpha is not
// baked in: draw the texture with it as the tint's alpha, so fading text costs nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/render/texture.h"

namespace engine {

class Font;

/// Horizontal alignment of the lines (stored in scene files as the number).
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
constexpr auto enumValues(TextAlignment) {
    return std::array{TextAlignment::Left, TextAlignment::Center, TextAlignment::Right};
}

struct TextSettings {
    std::string text;
    /// Colour of the text outside colour tags (its alpha is ignored here, see above).
    Color color = Color::white();
    /// Font size in pixels.
    int fontSize = 36;
    TextAlignment alignment = TextAlignment::Left;
    /// Lines are broken between words to stay within this many pixels; 0: only at "\n".
    /// A word longer than the width gets a line of its own.
    int wrapWidth = 0;
    /// false: the text is shown exactly as it is, tags included (plain text from outside).
    bool richText = true;
};

class TextBlock {
public:
    /// Largest width and height of the rendered picture, pixels; text beyond it is cut
    /// (logged), so no text, however long or large, costs more than one such picture.
    static constexpr int maxPictureSize = 4096;
    /// Longest text laid out, bytes; longer text is cut (logged).
    static constexpr std::size_t maxTextBytes = 65536;

    /// Lays out and renders `settings` with `font` if they differ from the last call.
    /// Returns the texture (nullptr for empty text or without a usable font). The texture
    /// is as wide as the longest line and as high as the lines; lines are aligned within it.
    const std::shared_ptr<Texture>& update(const TextSettings& settings, const std::shared_ptr<Font>& font);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// Times the text has been rendered (for tests and benchmarks).
    std::uint64_t renderCount() const { return renders_; }
    /// Number of lines of the last layout.
    int lineCount() const { return lines_; }

private:
    void render(Font& font);

    TextSettings last_;
    const Font* lastFont_ = nullptr;
    bool valid_ = false;
    std::shared_ptr<Texture> texture_;
    std::uint64_t renders_ = 0;
    int lines_ = 0;
};

} // namespace engine
