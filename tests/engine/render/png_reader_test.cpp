// The picture reader gives the pixels of libpng's simplified reader for every shipped picture
// and every kind of PNG, and says why when it cannot.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/png_reader.h"

namespace {

namespace fs = std::filesystem;
using engine::png_reader::readRgba;

// The pixels (rows `pitch` apart) from libpng's simplified reader, or an empty list.
std::vector<std::uint8_t> simplified(const fs::path& file, int& w, int& h, int pitch = 0) {
    // The simplified interface wants a zeroed struct with its version filled in before the first
    // call, and refuses the read otherwise.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    // A pitch of 0 means rows packed without a gap, 4 bytes to the pixel.
    if (pitch == 0) pitch = w * 4;
    image.format = PNG_FORMAT_RGBA;
    // The 0xAB fill marks bytes that no reader has written, which is how the padding check further
    // down can tell that a row's end was left alone.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pitch) * h, 0xAB);
    // libpng counts the row stride in components, not bytes. With 8-bit RGBA a component is one
    // byte, so the pitch can be passed as it is.
    if (!png_image_finish_read(&image, nullptr, px.data(), pitch, nullptr)) return {};
    return px;
}

// Here w and h go in as the size the caller expects, whereas simplified() gives them back. The
// buffer is returned even when the read fails, so look at the error before comparing pixels.
std::vector<std::uint8_t> ours(const fs::path& file, int w, int h, std::string& error, int pitch = 0) {
    if (pitch == 0) pitch = w * 4;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pitch) * h, 0xAB);
    error = readRgba(file.string(), w, h, px.data(), pitch);
    return px;
}

// A PNG of a given kind, written with libpng's full writer (so that it carries no colour-space
// chunk unless asked): a pattern that uses every channel, a palette with transparency.
struct Kind {
    const char* name;
    int colorType;
    // Bits per channel, or per index for a palette picture.
    int depth;
    bool interlaced = false;
    bool gamma = false;
    // Adds a tRNS chunk: one alpha per entry for a palette, a single see-through colour for grey
    // and RGB.
    bool transparency = false;
};

// The order of calls is libpng's: header, palette, transparency and gamma are set before
// png_write_info writes them out, and the row transformations are set before the first row. A
// failed ASSERT leaves just this function, so the calling test carries on.
void writePng(const fs::path& file, const Kind& k, int w, int h) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, k.depth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
        // One entry for each index the depth can hold, 4 at 2 bits and 256 at 8, so no pixel of
        // the pattern points past the palette.
        std::vector<png_color> palette(1u << k.depth);
        // The casts wrap on purpose-sized steps: entry 3 is (111, 222, 15), while entry 7 has a
        // red of 259, stored as 3.
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                          static_cast<png_byte>(i * 5)};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (k.transparency) {
            std::vector<png_byte> alpha(palette.size());
            // At 2 bits the four entries get the alphas 0, 17, 34 and 51.
            for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<png_byte>(i * 17);
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        }
    } else if (k.transparency) {
        // libpng takes the gray field for grey pictures and the other three for RGB. In the 4-bit
        // grey picture, column 5 of row 0 holds 5 * 29 = 145, and 145 % 16 = 1, so that pixel
        // matches the key and becomes transparent.
        png_color_16 key{};
        key.gray = 1;
        key.red = 10;
        key.green = 20;
        key.blue = 30;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // A file gamma other than that of sRGB makes the simplified reader convert the colours, so the
    // expected pixels are not just the stored bytes.
    if (k.gamma) png_set_gAMA(png, info, 1.0 / 1.8);
    png_write_info(png, info);
    // The rows below hold one byte per pixel even at 1, 2 or 4 bits. Packing makes libpng squeeze
    // them together; without it the bytes would be taken as already packed.
    if (k.depth < 8) png_set_packing(png);
    if (k.depth == 16) png_set_swap(png); // rows below are written little-endian
    const int channels = png_get_channels(png, info);
    const int bytes = k.depth == 16 ? 2 : 1;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * channels * bytes);
    // Adam7 gives 7 passes, other files 1. Each pass must be handed the same full rows, from which
    // libpng picks its pixels; the pattern depends on i and y alone, so it repeats exactly.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // i counts bytes, not pixels, so neighbouring channels differ. Byte 2 of row 1 is
                // 58 + 53 = 111; at 4 bits it is cut to 111 % 16 = 15, since a value must fit its
                // depth.
                const int v = static_cast<int>((i * 29 + static_cast<std::size_t>(y) * 53) % 251);
                row[i] = static_cast<std::uint8_t>(k.depth < 8 ? v % (1 << k.depth) : v);
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the file, so the readers that open it next find all of it.
    std::fclose(f);
}

class PngReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("tinyband-png-reader-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

TEST_F(PngReader, EveryShippedPictureReadsAsTheSimplifiedReaderReadsIt) {
    int files = 0;
    for (const char* root : {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR}) {
        // A tree that is absent is skipped; the count at the end keeps the test from passing when
        // hardly a picture was found.
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".png") continue;
            int w = 0, h = 0;
            const auto expected = simplified(entry.path(), w, h);
            ASSERT_FALSE(expected.empty()) << entry.path();
            std::string error;
            const auto got = ours(entry.path(), w, h, error);
            ASSERT_EQ(error, "") << entry.path();
            ASSERT_EQ(got, expected) << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 20);
}

TEST_F(PngReader, EveryKindOfFileGivesTheSamePixels) {
    // The 8-bit kinds take the reader's own way; 16-bit, interlaced and gamma files go
    // through the simplified reader: all must come out alike, wide rows too (beyond the
    // working block), and into rows with room to spare.
    const Kind kinds[] = {
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgb", PNG_COLOR_TYPE_RGB, 8},
        {"rgb-key", PNG_COLOR_TYPE_RGB, 8, false, false, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey-1bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey-4bit-key", PNG_COLOR_TYPE_GRAY, 4, false, false, true},
        {"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette-2bit-alpha", PNG_COLOR_TYPE_PALETTE, 2, false, false, true},
        {"rgba-16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"rgb-interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba-gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
    };
    // At 37 pixels a 1-bit row ends inside a byte (5 bytes, 3 bits unused). At 40000 an RGBA row
    // takes 160000 bytes, and with 3 rows the third Adam7 pass, which starts at row 4, is empty.
    for (const Kind& k : kinds)
        for (auto [w, h] : {std::pair{37, 23}, std::pair{40000, 3}}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const fs::path file = dir / (std::string(k.name) + ".png");
            writePng(file, k, w, h);
            // 12 spare bytes per row: 37 pixels give a pitch of 160, of which 148 are pixels.
            const int pitch = w * 4 + 12;
            int sw = 0, sh = 0;
            const auto expected = simplified(file, sw, sh, pitch);
            // sw stays 0 when the header cannot be read, so this stops before the rows are
            // compared.
            ASSERT_EQ(sw, w);
            std::string error;
            const auto got = ours(file, w, h, error, pitch);
            ASSERT_EQ(error, "");
            // The padding at each row's end is left alone.
            for (int y = 0; y < h; ++y) {
                const auto* g = got.data() + static_cast<std::size_t>(y) * pitch;
                const auto* e = expected.data() + static_cast<std::size_t>(y) * pitch;
                ASSERT_TRUE(std::equal(g, g + w * 4, e)) << "row " << y;
                // The last of the 12 spare bytes, offset 159 in a row of 160, must still hold the
                // fill.
                ASSERT_EQ(g[w * 4 + 11], 0xAB);
            }
        }
}

TEST_F(PngReader, AFileThatIsNotWhatItWasSaysWhy) {
    const Kind rgba{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8};
    writePng(dir / "a.png", rgba, 30, 20);
    std::string error;
    // The header says 30 wide and the caller 31. The message gives the caller's size first, then
    // the file's.
    ours(dir / "a.png", 31, 20, error);
    EXPECT_EQ(error, "it changed size since it was loaded (31x20, now 30x20)");

    // Cut short, then with a flipped byte inside its pixels: one message each, and the next
    // picture on the same thread reads well again.
    const auto whole = fs::file_size(dir / "a.png");
    fs::copy_file(dir / "a.png", dir / "cut.png");
    fs::resize_file(dir / "cut.png", whole / 2);
    ours(dir / "cut.png", 30, 20, error);
    EXPECT_NE(error, "");
    {
        // The inner scope closes both streams, so the copy is complete on disk before it is opened
        // again.
        std::fstream f(dir / "flipped.png", std::ios::out | std::ios::binary);
        std::ifstream in(dir / "a.png", std::ios::binary);
        f << in.rdbuf();
    }
    {
        // Opening for both reading and writing keeps the contents; out alone would empty the file.
        std::fstream f(dir / "flipped.png", std::ios::in | std::ios::out | std::ios::binary);
        // The file ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the pixel
        // data. 30 bytes from the end therefore lies 14 bytes before that checksum, within the
        // compressed pixels.
        f.seekp(static_cast<std::streamoff>(whole - 30));
        f.put('\x5a');
    }
    ours(dir / "flipped.png", 30, 20, error);
    EXPECT_NE(error, "");
    ours(dir / "missing.png", 30, 20, error);
    // This is the system's own text for a file that does not exist.
    EXPECT_EQ(error, "No such file or directory");
    std::ofstream(dir / "text.png") << "not a picture";
    ours(dir / "text.png", 30, 20, error);
    EXPECT_NE(error, "");

    ours(dir / "a.png", 30, 20, error);
    EXPECT_EQ(error, "");
}
