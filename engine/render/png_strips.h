#pragma once
// Pictures decoded in strips: the layout that the asset build (tools/pngstrips) writes into
// large PNGs and that the decoder here reads, so that one picture is decoded on several
// threads at once.
//
// The file stays an ordinary PNG that every reader decodes. On top of that:
//  - its picture data is one IDAT chunk, compressed so that the inflater's state is reset
//    (a full flush) at the start of every strip: a strip can be inflated on its own from
//    its first byte;
//  - the first row of every strip is filtered without the row above (filter None or Sub),
//    so a strip is unfiltered on its own too;
//  - a private chunk "stRP", right after IHDR, lists the strips: a 4-byte count, then for
//    each strip its first row and the offset of its compressed data from the start of the
//    IDAT chunk's data (4 bytes each, big-endian). Strip 0 starts at row 0 and offset 0
//    (where the zlib header is); a strip ends where the next begins.
// Only 8-bit RGB and RGBA pictures without interlacing are written so.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::png_strips {

inline constexpr char chunkName[5] = "stRP";
/// Pictures with fewer pixels than this are left as they are: one thread decodes them fast.
inline constexpr std::int64_t minPixels = 256 * 1024;
/// Pixels per strip, about: enough strips for the decoding threads, few enough that the
/// reset of the compressor at each costs little.
inline constexpr std::int64_t pixelsPerStrip = 128 * 1024;
/// At most this many strips in one picture.
inline constexpr int maxStrips = 64;

/// A picture laid out in strips, as found in its file (see read()).
struct Layout {
    int width = 0, height = 0;
    int channels = 0;            // 3 (RGB) or 4 (RGBA)
    std::int64_t dataOffset = 0; // where the IDAT chunk's data starts in the file
    std::int64_t dataSize = 0;
    struct Strip {
        int firstRow = 0;
        std::int64_t offset = 0; // from dataOffset
    };
    std::vector<Strip> strips;
    int rowsOf(std::size_t strip) const {
        return (strip + 1 < strips.size() ? strips[strip + 1].firstRow : height) - strips[strip].firstRow;
    }
    std::int64_t bytesOf(std::size_t strip) const {
        return (strip + 1 < strips.size() ? strips[strip + 1].offset : dataSize) - strips[strip].offset;
    }
};

/// The strips of a PNG file, read from its first chunks; false when the file has none (or
/// not in this layout: then it is decoded whole as any PNG).
bool read(const std::string& file, Layout& layout);

/// Decodes strip `strip` of the picture into `pixels` (RGBA, the picture's row 0 at
/// `pixels`, rows `pitch` bytes apart; only the strip's rows are written), reading the file
/// through `fd`. Any thread; strips of one picture may be decoded at once. Returns an empty
/// string or why it failed; sets `opaque` false when a pixel of the strip is not opaque.
std::string decodeStrip(int fd, const Layout& layout, std::size_t strip, void* pixels, int pitch, bool& opaque);

} // namespace engine::png_strips
