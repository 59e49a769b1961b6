#pragma once
// Reads a PNG file straight into pixels that someone else owns (a texture's memory), as
// 8-bit RGBA with straight alpha: the pixels libpng's simplified reader gives for
// PNG_FORMAT_RGBA.
//
// A scene's pictures are decoded on worker threads, one after another. The decoder's working
// memory (its state, the inflater's window, two rows, the file buffer) comes from a block
// each decoding thread keeps and reuses picture after picture, so that decoding allocates
// next to nothing from the heap; a file that needs more than the block (very wide rows)
// takes the rest from the heap and gives it back at the end of that picture. 8-bit files
// without colour-space chunks and without interlacing (what the asset pipeline writes) take
// that way; any other file goes through libpng's simplified reader.

#include <cstddef>
#include <string>

namespace engine::png_reader {

/// Decodes `file`, which must be `width` x `height` pixels, into `pixels` (rows `pitch` bytes
/// apart). Returns an empty string, or why it could not: libpng's message, or "it changed
/// size since it was loaded (WxH, now wxh)". On a failure the pixels may be half written.
std::string readRgba(const std::string& file, int width, int height, void* pixels, int pitch);

/// The bytes of each decoding thread's block of working memory.
inline constexpr std::size_t scratchBytes = 256 * 1024;

} // namespace engine::png_reader
