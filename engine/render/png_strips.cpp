/*
 * Splits the decoding of a large PNG into strips that several threads can inflate side by side.
 * read() checks the start of the file and fills a Layout; decodeStrip() then takes that Layout,
 * reads one strip's compressed bytes, and inflates, unfilters and writes them out as RGBA row by
 * row. Calls share the Layout and the file descriptor without changing either, while working
 * memory belongs to the thread. Failures come back as false from read() and as a message from
 * decodeStrip().
 */
#include "engine/render/png_strips.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine::png_strips {
namespace {

// Widens each byte before shifting, so a top byte of 128 or more does not go through a signed int.
// The bytes 0, 0, 1, 2 give 258.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Succeeds only with all n bytes; the end of the file before that counts as failure. pread takes
// its own position and leaves the descriptor's alone, so threads can read through one descriptor.
bool readAt(int fd, void* into, std::size_t n, std::int64_t at) {
    auto* p = static_cast<char*>(into);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(at + static_cast<std::int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Picks the neighbour nearest to a + b - c, where a is left, b above and c above left. Ties must
// go to a, then b, as PNG defines. With a = 10, b = 20, c = 12 the estimate is 18, the distances
// are 8, 2 and 6, and b wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes a row's filter in place; `above` is the row above (unfiltered), or null for the
// picture's first row (zeros above it).
void unfilter(int filter, std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t bpp) {
    switch (filter) {
    case 1:
        // Runs left to right because row[i - bpp] must already be unfiltered; the first pixel has
        // no left neighbour and stays as it is.
        for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        break;
    case 2:
        if (above)
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0;
            // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping at 256
            // first.
            row[i] = static_cast<std::uint8_t>(row[i] + (a + b) / 2);
        }
        break;
    case 4:
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0, c = above && i >= bpp ? above[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + paeth(a, b, c));
        }
        break;
    default: break;
    }
}

// What each decoding thread keeps from strip to strip: the compressed bytes and two rows.
struct Buffers {
    // Resizing keeps the capacity, so a thread allocates only when a strip or row is larger than
    // those it had before.
    std::vector<std::uint8_t> input, rows;
};
Buffers& threadBuffers() {
    thread_local Buffers b;
    return b;
}

} // namespace

bool read(const std::string& file, Layout& layout) {
    layout = Layout{};
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // Signature, IHDR (25 bytes), then the strips chunk's length and name.
    unsigned char head[8 + 25 + 8];
    bool ok = readAt(fd, head, sizeof head, 0);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ok = ok && std::memcmp(head, signature, 8) == 0 && be32(head + 8) == 13 && std::memcmp(head + 12, "IHDR", 4) == 0 &&
         std::memcmp(head + 37, chunkName, 4) == 0;
    const std::uint32_t width = ok ? be32(head + 16) : 0, height = ok ? be32(head + 20) : 0;
    const int depth = head[24], type = head[25], interlace = head[28];
    ok = ok && width > 0 && height > 0 && width <= (1u << 16) && height <= (1u << 16) && depth == 8 &&
         (type == 2 || type == 6) && interlace == 0;
    const std::uint32_t tableBytes = ok ? be32(head + 33) : 0;
    // Room for 1 to maxStrips entries of 8 bytes after the 4-byte count: 12 to 516 bytes.
    ok = ok && tableBytes >= 4 + 8 && tableBytes <= 4 + 8 * maxStrips && (tableBytes - 4) % 8 == 0;
    std::vector<unsigned char> table(tableBytes + 4 + 8); // its data, CRC, and the next chunk's length and name
    ok = ok && readAt(fd, table.data(), table.size(), sizeof head);
    // The checksum covers the chunk's name and data but not its length, hence the two chained
    // crc32 calls.
    ok = ok && be32(table.data() + tableBytes) ==
                   static_cast<std::uint32_t>(crc32(crc32(0, head + 37, 4), table.data(), static_cast<uInt>(tableBytes)));
    ok = ok && std::memcmp(table.data() + tableBytes + 8, "IDAT", 4) == 0;
    struct stat st {};
    ok = ok && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok) return false;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.channels = type == 2 ? 3 : 4;
    // Two strips make a 20-byte table, so the picture data starts at 41 + 20 + 4 + 8 = 73.
    layout.dataOffset = static_cast<std::int64_t>(sizeof head + tableBytes + 4 + 8);
    layout.dataSize = be32(table.data() + tableBytes + 4);
    if (layout.dataOffset + layout.dataSize > static_cast<std::int64_t>(st.st_size)) return false;
    const std::uint32_t count = be32(table.data());
    if (count * 8 + 4 != tableBytes) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t row = be32(table.data() + 4 + 8 * i), offset = be32(table.data() + 8 + 8 * i);
        const bool first = i == 0;
        // Rows and offsets must rise strictly, because rowsOf() and bytesOf() subtract
        // neighbouring entries. First rows 0, 40 and 80 in a picture 100 high give 40, 40 and 20
        // rows.
        if (first ? (row != 0 || offset != 0)
                  : (row <= static_cast<std::uint32_t>(layout.strips.back().firstRow) || row >= height ||
                     offset <= layout.strips.back().offset || offset >= layout.dataSize))
            return false;
        layout.strips.push_back({static_cast<int>(row), static_cast<std::int64_t>(offset)});
    }
    return true;
}

// `opaque` is only ever cleared, so the caller sets it true beforehand. It is written while pixels
// are checked, so strips decoded at once need a flag each.
std::string decodeStrip(int fd, const Layout& layout, std::size_t strip, void* pixels, int pitch, bool& opaque) {
    if (strip >= layout.strips.size()) return "no such strip";
    Buffers& b = threadBuffers();
    const std::int64_t bytes = layout.bytesOf(strip);
    b.input.resize(static_cast<std::size_t>(bytes));
    if (!readAt(fd, b.input.data(), b.input.size(), layout.dataOffset + layout.strips[strip].offset))
        return "the file cannot be read";
    const std::size_t bpp = static_cast<std::size_t>(layout.channels);
    const std::size_t n = static_cast<std::size_t>(layout.width) * bpp;
    // Each row is preceded by its filter byte: 100 RGB pixels take 301 bytes, the pair 602.
    b.rows.resize(2 * (n + 1));
    std::uint8_t* current = b.rows.data();
    std::uint8_t* above = b.rows.data() + n + 1;

    z_stream z{};
    // The first strip starts with the zlib header; the others are raw compressed data that
    // begins right after a full flush.
    if (inflateInit2(&z, strip == 0 ? 15 : -15) != Z_OK) return "out of memory";
    z.next_in = b.input.data();
    z.avail_in = static_cast<uInt>(b.input.size());
    std::string error;
    const int first = layout.strips[strip].firstRow, rows = layout.rowsOf(strip);
    for (int r = 0; r < rows && error.empty(); ++r) {
        z.next_out = current;
        z.avail_out = static_cast<uInt>(n + 1);
        // Stops on a full row, not on the end of the stream: a strip before the last ends at a
        // flush and has no end marker.
        while (z.avail_out > 0) {
            const int status = inflate(&z, Z_SYNC_FLUSH);
            if (status == Z_STREAM_END && z.avail_out > 0) error = "the picture data ends too soon";
            if (status != Z_OK && status != Z_STREAM_END) error = z.msg ? z.msg : "the picture data is broken";
            if (status == Z_BUF_ERROR || !error.empty() || status == Z_STREAM_END) break;
        }
        if (error.empty() && z.avail_out > 0) error = "the picture data ends too soon";
        if (!error.empty()) break;
        const int filter = current[0];
        if (filter > 4) {
            error = fmt::format("row {} has an unknown filter ({})", first + r, filter);
            break;
        }
        // A strip's first row is filtered without the row above, except the picture's first.
        if (r == 0 && strip > 0 && filter >= 2) {
            error = fmt::format("strip {} begins with a row that needs the row above", strip);
            break;
        }
        // At r == 0 `above` still holds bytes from earlier work, so null is passed instead.
        unfilter(filter, current + 1, r == 0 ? nullptr : above + 1, n, bpp);
        // Widened before multiplying: row 65535 with a pitch of 262144 is past the range of int.
        auto* out = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(first + r) * pitch;
        const std::uint8_t* in = current + 1;
        if (bpp == 4) {
            std::memcpy(out, in, n);
            for (std::size_t i = 3; i < n && opaque; i += 4) opaque = in[i] == 255;
        } else {
            for (int x = 0; x < layout.width; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
        // The unfiltered row becomes the next one's `above`; the older buffer is overwritten.
        std::swap(current, above);
    }
    // Errors in the loop break rather than return, so that the inflater's memory is released here.
    inflateEnd(&z);
    return error;
}

} // namespace engine::png_strips
