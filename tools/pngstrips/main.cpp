// tb_pngstrips FILE...: rewrites each large 8-bit RGB or RGBA PNG in place so that it can be
// decoded in strips on several threads (engine/render/png_strips.h has the layout). The
// pixels stay exactly the same; any other file, and small pictures, are left as they are.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/png_strips.h"

namespace {

namespace strips = engine::png_strips;

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels; // rows of width * channels bytes
};

// Reads the file's rows as stored (no conversion); false for anything this tool leaves alone.
bool readPlain(const char* file, Picture& out) {
    std::FILE* in = std::fopen(file, "rb");
    if (!in) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // A libpng error in this block jumps back to setjmp, which then returns non-zero and leads to
    // the clean-up below. ok is still false then, though out may be partly filled.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, in);
        png_read_info(png, info);
        const int type = png_get_color_type(png, info);
        // writeStrips emits no colour or transparency chunks, so a file that has one of these is
        // refused; dropping it could change how the pixels look.
        const bool plain = png_get_bit_depth(png, info) == 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                           (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                           !png_get_valid(png, info, PNG_INFO_tRNS | PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP |
                                                         PNG_INFO_cHRM | PNG_INFO_sBIT);
        if (plain) {
            out.width = static_cast<int>(png_get_image_width(png, info));
            out.height = static_cast<int>(png_get_image_height(png, info));
            out.channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
            const std::size_t stride = static_cast<std::size_t>(out.width) * out.channels;
            out.pixels.resize(stride * static_cast<std::size_t>(out.height));
            std::vector<png_bytep> rows(static_cast<std::size_t>(out.height));
            for (int y = 0; y < out.height; ++y) rows[static_cast<std::size_t>(y)] = out.pixels.data() + stride * y;
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return ok;
}

// Picks the neighbour nearest to a + b - c; ties go to a, then b, as PNG decoders expect. For a =
// 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters one row with `filter` (0..4) into out (filter byte first); `above` is null for
// the first row of a strip, where only None and Sub are used.
void filterRow(int filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t n, int bpp,
               std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(filter);
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours are taken a whole pixel apart, so red is predicted from red; those left of
        // the row or above the strip count as 0.
        const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
        const int b = above ? above[i] : 0;
        const int c = above && i >= static_cast<std::size_t>(bpp) ? above[i - bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: break;
        }
        // Wraps modulo 256, and the decoder's addition wraps back: 5 - 10 is stored as 251.
        out[1 + i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The filter that leaves the smallest sum of magnitudes (the usual choice of PNG writers).
void bestFilter(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, int bpp, std::vector<std::uint8_t>& out,
                std::vector<std::uint8_t>& trial) {
    long best = -1;
    // A strip's first row may not refer to the row above, which another thread may still be
    // decoding, so just None and Sub are tried.
    for (int f = 0; f < (above ? 5 : 2); ++f) {
        filterRow(f, row, above, n, bpp, trial.data());
        long sum = 0;
        // Bytes count as signed distances from zero: 251 stands for -5 and adds 5.
        for (std::size_t i = 1; i <= n; ++i) sum += trial[i] < 128 ? trial[i] : 256 - trial[i];
        if (best < 0 || sum < best) {
            best = sum;
            out.swap(trial);
        }
    }
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

// The length covers the data alone, the checksum the type and the data. The start is kept as an
// index because the inserts may move the buffer.
void chunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data) {
    put32(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(file, static_cast<std::uint32_t>(crc32(0, file.data() + at, static_cast<uInt>(file.size() - at))));
}

bool writeStrips(const char* file, const Picture& p) {
    const std::int64_t pixels = std::int64_t{p.width} * p.height;
    // The larger of two heights: the whole rows that fit in pixelsPerStrip, at least one, and the
    // height divided by maxStrips, rounded up so that limit holds. With a limit of 4, 10 rows
    // would give (10 + 3) / 4 = 3 rows a strip, hence 4 strips.
    const int rowsPerStrip = static_cast<int>(std::max<std::int64_t>(
        std::max<std::int64_t>(1, strips::pixelsPerStrip / p.width), (p.height + strips::maxStrips - 1) / strips::maxStrips));
    (void)pixels;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.channels;
    std::vector<std::uint8_t> filtered(n + 1), trial(n + 1), data;
    std::vector<std::pair<int, std::uint32_t>> starts;
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return false;
    std::vector<std::uint8_t> buffer(1 << 16);
    // A completely filled buffer means deflate may have more to give, so it is called again until
    // room is left. By then it has taken all its input, and filtered can be reused.
    auto pump = [&](int flush) {
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            data.insert(data.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < p.height; ++y) {
        const bool first = y % rowsPerStrip == 0;
        if (first) {
            // A full flush ends on a byte boundary and forgets the earlier data, so decoding can
            // begin there. It has to come before the offset is taken.
            if (y > 0) pump(Z_FULL_FLUSH);
            starts.emplace_back(y, static_cast<std::uint32_t>(data.size()));
        }
        const std::uint8_t* row = p.pixels.data() + n * y;
        bestFilter(row, first ? nullptr : row - n, n, p.channels, filtered, trial);
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(n + 1);
        pump(Z_NO_FLUSH);
    }
    // Ends the one zlib stream that all strips share, so an ordinary decoder reads the IDAT data
    // as usual.
    pump(Z_FINISH);
    deflateEnd(&z);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header, table;
    put32(header, static_cast<std::uint32_t>(p.width));
    put32(header, static_cast<std::uint32_t>(p.height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(p.channels == 3 ? 2 : 6), 0, 0, 0});
    chunk(out, "IHDR", header);
    // The strip count, then each strip's first row and byte offset, all big-endian. Offsets count
    // from the start of the zlib stream, whose header belongs to the first strip.
    put32(table, static_cast<std::uint32_t>(starts.size()));
    for (auto [row, offset] : starts) {
        put32(table, static_cast<std::uint32_t>(row));
        put32(table, offset);
    }
    chunk(out, strips::chunkName, table);
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    // The original stays whole until the finished copy beside it is renamed over it.
    const std::string temporary = std::string(file) + ".strips";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so that the file is closed even after a short write; it can itself fail
    // when the last buffered bytes go out.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), file) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        Picture p;
        // Files that are unreadable, not plain or too small are passed over without changing the
        // status; after a failed write the remaining files are still handled.
        if (!readPlain(argv[i], p) || std::int64_t{p.width} * p.height < strips::minPixels) continue;
        if (!writeStrips(argv[i], p)) {
            std::fprintf(stderr, "tb_pngstrips: %s: cannot be written\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
