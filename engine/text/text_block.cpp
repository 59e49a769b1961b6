#include "engine/text/text_block.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/text/font.h"
#include "engine/text/rich_text.h"

namespace engine {
namespace {

struct Piece {
    std::string text;
    int run;
    std::int64_t width = 0;
};

// A word and the spaces after it; a line is only broken between words.
struct Word {
    std::vector<Piece> parts;
    std::vector<Piece> spaces;
    bool breakAfter = false; // "\n" follows
    std::int64_t width = 0, spaceWidth = 0;
};

struct Line {
    std::vector<std::size_t> words;
    std::int64_t width = 0;
};

void addChar(std::vector<Piece>& pieces, char c, int run) {
    if (pieces.empty() || pieces.back().run != run) pieces.push_back({{}, run});
    pieces.back().text.push_back(c);
}

std::vector<Word> splitWords(const std::vector<TextRun>& runs) {
    std::vector<Word> words(1);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (char c : runs[r].text) {
            if (c == '\r') continue;
            if (c == '\n') {
                words.back().breakAfter = true;
                words.emplace_back();
            } else if (c == ' ' || c == '\t') {
                addChar(words.back().spaces, ' ', static_cast<int>(r));
            } else {
                if (!words.back().spaces.empty()) words.emplace_back();
                addChar(words.back().parts, c, static_cast<int>(r));
            }
        }
    }
    return words;
}

void useStyle(TTF_Font* font, const TextRun& run, int fontSize) {
    const int style = run.italic ? TTF_STYLE_ITALIC : 0;
    if (TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);
    // Bold is a thin outline around the glyphs: the font renderer will not embolden a face
    // that is bold already (the app's font is), and this works alike for every face.
    const int outline = run.bold ? std::max(1, fontSize / 24) : 0;
    if (TTF_GetFontOutline(font) != outline) TTF_SetFontOutline(font, outline);
}

std::int64_t measure(TTF_Font* font, const std::vector<TextRun>& runs, std::vector<Piece>& pieces, int fontSize) {
    std::int64_t total = 0;
    for (Piece& p : pieces) {
        useStyle(font, runs[static_cast<std::size_t>(p.run)], fontSize);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, p.text.c_str(), &w, &h) != 0) w = 0;
        p.width = w;
        total += w;
    }
    return total;
}

// The longest start of `text` (whole UTF-8 characters) that is at most `pixels` wide.
std::string fittingPrefix(TTF_Font* font, const std::string& text, int pixels) {
    int extent = 0, count = 0;
    if (TTF_MeasureUTF8(font, text.c_str(), std::max(0, pixels), &extent, &count) != 0) return {};
    std::size_t at = 0;
    for (int n = 0; n < count && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

// The next code point of UTF-8 text from `at` (moved past it); a byte that starts no valid
// sequence is skipped as code point 0.
Uint32 nextCodePoint(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return 0;
    Uint32 cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(at++) & 0x3F);
    }
    return cp;
}

// How far the glyphs of the pieces (with the outline ring of bold ones) reach above the face's
// ascent and below its descent, in pixels (0 when they stay within the face's height). Some
// glyphs do reach further (the app's round "y" goes below the face's declared descent), and a
// picture of the face's height would cut them flat.
void overreach(TTF_Font* font, const std::vector<TextRun>& runs, const std::vector<Piece>& pieces, int fontSize,
               int& above, int& below) {
    for (const Piece& p : pieces) {
        useStyle(font, runs[static_cast<std::size_t>(p.run)], fontSize);
        const int ring = TTF_GetFontOutline(font);
        const int ascent = TTF_FontAscent(font), descent = -TTF_FontDescent(font);
        for (std::size_t at = 0; at < p.text.size();) {
            const Uint32 cp = nextCodePoint(p.text, at);
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (cp == 0 || TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
            above = std::max(above, maxy + ring - ascent);
            below = std::max(below, -miny + ring - descent);
        }
    }
}

Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Whether a surface has four bytes a pixel and eight bits a channel, alpha included (what the
// font renderer's blended glyphs are), so that blendOver() reads it as it is.
bool plain8888(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->Amask != 0 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && f->Aloss == 0;
}

// Draws `src` (plain8888) over `dst` (RGBA32) at (x, y), both with straight alpha.
void blendOver(SDL_Surface* dst, const SDL_Surface* src, int x0, int y0, float alpha) {
    const SDL_PixelFormat& f = *src->format;
    for (int y = 0; y < src->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
        auto* d = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            Uint32 pixel;
            std::memcpy(&pixel, s + x * 4, 4);
            const Uint8 sp[4] = {static_cast<Uint8>(pixel >> f.Rshift), static_cast<Uint8>(pixel >> f.Gshift),
                                 static_cast<Uint8>(pixel >> f.Bshift), static_cast<Uint8>(pixel >> f.Ashift)};
            Uint8* dp = d + dx * 4;
            const float sa = sp[3] / 255.0f * alpha, da = dp[3] / 255.0f;
            if (sa <= 0) continue;
            const float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                dp[k] = static_cast<Uint8>(std::lround((sp[k] * sa + dp[k] * da * (1 - sa)) / oa));
            dp[3] = static_cast<Uint8>(std::lround(oa * 255));
        }
    }
}

// One piece of text drawn over the canvas. The font renderer's picture of it is read in its
// own format (one picture a piece, not two: a scene's labels are drawn piece by piece).
void drawGlyphs(SDL_Surface* canvas, TTF_Font* font, const std::string& text, SDL_Color color, int x, int y,
                float alpha) {
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (!glyphs) return;
    if (!plain8888(glyphs)) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(glyphs);
        if (!rgba) return;
        glyphs = rgba;
    }
    if (SDL_MUSTLOCK(glyphs)) SDL_LockSurface(glyphs);
    blendOver(canvas, glyphs, x, y, alpha);
    if (SDL_MUSTLOCK(glyphs)) SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
}

} // namespace

const std::shared_ptr<Texture>& TextBlock::update(const TextSettings& s, const std::shared_ptr<Font>& font) {
    const bool same = valid_ && lastFont_ == font.get() && last_.text == s.text && last_.fontSize == s.fontSize &&
                      last_.alignment == s.alignment && last_.wrapWidth == s.wrapWidth && last_.richText == s.richText &&
                      last_.color.r == s.color.r && last_.color.g == s.color.g && last_.color.b == s.color.b;
    if (same) return texture_;
    last_ = s;
    lastFont_ = font.get();
    valid_ = true;
    texture_.reset();
    lines_ = 0;
    if (font && !s.text.empty()) render(*font);
    return texture_;
}

void TextBlock::render(Font& fontResource) {
    TTF_Font* font = fontResource.atSize(last_.fontSize);
    if (!font) return;
    ++renders_;
    std::string_view text = last_.text;
    if (text.size() > maxTextBytes) {
        // Cut at a character boundary; more text than this cannot show in one picture anyway.
        std::size_t cut = maxTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        Log::error("text: a text of {} bytes is longer than the limit of {}; cut to it", text.size(), maxTextBytes);
        text = text.substr(0, cut);
    }
    std::vector<TextRun> runs;
    if (last_.richText) {
        runs = parseRichText(text);
    } else {
        runs.emplace_back();
        runs.back().text = std::string(text);
    }
    std::vector<Word> words = splitWords(runs);
    for (Word& w : words) {
        w.width = measure(font, runs, w.parts, last_.fontSize);
        w.spaceWidth = measure(font, runs, w.spaces, last_.fontSize);
    }

    std::vector<Line> lines(1);
    std::int64_t x = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        if (last_.wrapWidth > 0 && !lines.back().words.empty() && x + w.width > last_.wrapWidth) {
            lines.emplace_back();
            x = 0;
        }
        lines.back().words.push_back(i);
        lines.back().width = x + w.width;
        x += w.width + w.spaceWidth;
        if (w.breakAfter) {
            lines.emplace_back();
            x = 0;
        }
    }
    std::int64_t fullWidth = 0;
    for (const Line& l : lines) fullWidth = std::max(fullWidth, l.width);
    int above = 0, below = 0;
    for (const Word& w : words) overreach(font, runs, w.parts, last_.fontSize, above, below);
    // As much room on both sides, so that text centred in its place stays where it was.
    above = below = std::max(above, below);
    useStyle(font, TextRun{}, last_.fontSize); // line metrics of the plain face
    const int lineSkip = std::max(1, TTF_FontLineSkip(font));
    const std::int64_t fullHeight = static_cast<std::int64_t>(lineSkip) * static_cast<std::int64_t>(lines.size() - 1) +
                                    std::max(1, TTF_FontHeight(font)) + above + below;
    lines_ = static_cast<int>(lines.size());
    if (fullWidth <= 0) return; // only spaces and line breaks: nothing to see
    // The picture is cut to the limit: what lies beyond is not drawn (and costs nothing).
    const int width = static_cast<int>(std::min<std::int64_t>(fullWidth, maxPictureSize));
    const int height = static_cast<int>(std::min<std::int64_t>(fullHeight, maxPictureSize));
    if (width < fullWidth || height < fullHeight) {
        Log::error("text: a {}x{} pixel text picture is larger than the limit of {}x{}; cut to it", fullWidth, fullHeight,
                   maxPictureSize, maxPictureSize);
    }

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) {
        Log::error("text: cannot make a {}x{} text picture: {}", width, height, SDL_GetError());
        return;
    }
    SDL_FillRect(canvas, nullptr, 0);
    const Color base = last_.color;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        std::int64_t px = 0;
        if (last_.alignment == TextAlignment::Center) px = (width - line.width) / 2;
        if (last_.alignment == TextAlignment::Right) px = width - line.width;
        const std::int64_t py = static_cast<std::int64_t>(li) * lineSkip + above;
        if (py >= height) break;
        for (std::size_t k = 0; k < line.words.size() && px < width; ++k) {
            const Word& w = words[line.words[k]];
            for (const Piece& whole : w.parts) {
                if (px >= width) break;
                if (px + whole.width <= 0) {
                    px += whole.width;
                    continue;
                }
                Piece p = whole;
                const TextRun& run = runs[static_cast<std::size_t>(p.run)];
                if (px + p.width > width) {
                    // Only the characters that start inside the picture are rendered.
                    useStyle(font, run, last_.fontSize);
                    p.text = fittingPrefix(font, p.text, static_cast<int>(width - std::max<std::int64_t>(px, 0)) + last_.fontSize);
                }
                const Color c = run.hasColor ? run.color : base;
                useStyle(font, run, last_.fontSize);
                const SDL_Color sc{toByte(c.r), toByte(c.g), toByte(c.b), 255};
                const float alpha = run.hasColor ? c.a : 1.0f;
                const int outline = TTF_GetFontOutline(font);
                // A bold piece: the outline ring, grown by `outline` on every side, then the
                // plain glyphs inside it, which together make thicker strokes.
                const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
                drawGlyphs(canvas, font, p.text, sc, x0, y0 - outline, alpha);
                if (outline > 0) {
                    TTF_SetFontOutline(font, 0);
                    drawGlyphs(canvas, font, p.text, sc, x0 + outline, y0, alpha);
                }
                px += whole.width;
            }
            px += w.spaceWidth;
        }
    }
    texture_ = Texture::fromSurface(canvas, "text");
}

} // namespace engine
