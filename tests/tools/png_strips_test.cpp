// Large pictures laid out in strips by the asset build (tb_pngstrips) keep exactly their
// pixels for every PNG reader, and each strip decodes on its own (engine/render/png_strips)
// to the same pixels; a damaged layout is refused or reported, never read outside.

#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/png_strips.h"

namespace {

namespace fs = std::filesystem;
namespace strips = engine::png_strips;

// The reference decoding: libpng's simplified reader turns RGB and RGBA files alike into tightly
// packed 8-bit RGBA, with alpha 255 where the file has none, so the result compares directly with
// that of byStrips. Empty on a failed read.
std::vector<std::uint8_t> simplified(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    return px;
}

// Every strip, last first (each on its own), into one picture; empty on an error.
std::vector<std::uint8_t> byStrips(const fs::path& file, const strips::Layout& layout, bool& opaque, std::string& error) {
    // Prefilled with 0xAB, so that pixels no strip has written show up as a difference from the
    // reference instead of passing as black or clear.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(layout.width) * layout.height * 4, 0xAB);
    const int fd = ::open(file.c_str(), O_RDONLY);
    opaque = true;
    // k is unsigned, so it is tested before it is decreased: three strips run as 2, 1, 0. The
    // first error ends the loop, which keeps a later strip from overwriting its message.
    for (std::size_t k = layout.strips.size(); k-- > 0 && error.empty();)
        error = strips::decodeStrip(fd, layout, k, px.data(), layout.width * 4, opaque);
    ::close(fd);
    return error.empty() ? px : std::vector<std::uint8_t>{};
}

// A picture of `channels` 3 or 4 with smooth and noisy parts (so every filter gets used).
void writePng(const fs::path& file, int w, int h, int channels, bool opaque) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The fixed seed and unsigned wrap-around make the noise the same on each run. The
                // top byte is used below, as the low bits of such a generator repeat soon.
                noise = noise * 1103515245u + 12345u;
                const int smooth = (x * (c + 1) + y * 3) & 0xFF;
                int v = x < w / 2 ? smooth : static_cast<int>(noise >> 24);
                // See-through alpha rises by 7 a row and wraps: 0 in row 0, 252 in row 36, then 3,
                // so there are both clear and nearly opaque rows.
                if (c == 3) v = opaque ? 255 : (y * 7) & 0xFF;
                px[(static_cast<std::size_t>(y) * w + x) * channels + c] = static_cast<std::uint8_t>(v);
            }
    // libpng's full writer: no colour-space chunk, as the art build's files.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, px.data() + static_cast<std::size_t>(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PngStrips : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files,
        // since TearDown deletes the whole directory.
        dir = fs::temp_directory_path() / ("tinyband-png-strips-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The tool works on the file in place, so callers keep what they need of the old one first.
    // The quotes are needed because case names with spaces become file names. True only if the
    // command exits with status 0.
    bool tool(const fs::path& file) {
        return std::system((std::string(TB_PNGSTRIPS_EXE) + " '" + file.string() + "'").c_str()) == 0;
    }
    fs::path dir;
};

} // namespace

TEST_F(PngStrips, LaidOutPicturesKeepTheirPixelsAndEachStripDecodesAlone) {
    struct Case {
        const char* name;
        int w, h, channels;
        bool opaque, laidOut;
    };
    const Case cases[] = {
        {"rgb", 700, 500, 3, true, true},
        {"rgba opaque", 1031, 300, 4, true, true},
        {"rgba see-through", 640, 480, 4, false, true},
        {"tall and narrow", 64, 5000, 4, false, true},
        {"small: left alone", 100, 100, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".png");
        writePng(file, c.w, c.h, c.channels, c.opaque);
        const auto before = simplified(file);
        const std::string bytes = bytesOf(file);
        ASSERT_TRUE(tool(file));
        strips::Layout layout;
        ASSERT_EQ(strips::read(file.string(), layout), c.laidOut);
        if (!c.laidOut) {
            EXPECT_EQ(bytesOf(file), bytes);
            continue;
        }
        EXPECT_GT(layout.strips.size(), 1u);
        EXPECT_EQ(simplified(file), before) << "another reader sees the same pixels";
        bool opaque = false;
        std::string error;
        EXPECT_EQ(byStrips(file, layout, opaque, error), before);
        EXPECT_EQ(error, "");
        EXPECT_EQ(opaque, c.opaque);
    }
}

TEST_F(PngStrips, TheShippedLargePicturesAreLaidOutAndDecodeAsAnyReaderDoes) {
    const fs::path background = fs::path(TB_ASSETS_BUILD_DIR) / "sprites/game/background.png";
    if (!fs::exists(background)) GTEST_SKIP() << "no asset build";
    strips::Layout layout;
    ASSERT_TRUE(strips::read(background.string(), layout));
    bool opaque = false;
    std::string error;
    // There is no copy from before the layout to compare with, so this checks that the two readers
    // agree, not that the layout kept the pixels.
    EXPECT_EQ(byStrips(background, layout, opaque, error), simplified(background));
    EXPECT_EQ(error, "");
}

TEST_F(PngStrips, DamagedLayoutsAreRefusedOrReported) {
    const fs::path good = dir / "good.png";
    writePng(good, 600, 600, 4, false);
    ASSERT_TRUE(tool(good));
    const std::string bytes = bytesOf(good);
    // Both point just past a chunk's four-letter name, at its first data byte. A name that is not
    // found gives npos + 4, which wraps to 3, hence the same sum in the check below.
    const std::size_t table = bytes.find(strips::chunkName) + 4, data = bytes.find("IDAT") + 4;
    ASSERT_NE(table, std::string::npos + 4);
    struct Damage {
        const char* what;
        std::size_t at;
        std::string with;
        bool cut = false;
    };
    // Going back 12 bytes from the IDAT data passes 4 of name and 4 of length, and lands on the
    // checksum of the chunk in front. The zero bytes need an explicit length, as a plain literal
    // would end at the first one and damage nothing.
    const Damage damages[] = {
        {"more strips than listed", table + 3, "\x7f"},
        {"a strip's row out of order", table + 12, std::string("\0\0\0\0", 4)},
        {"a strip's offset past the data", table + 16, "\x7f"},
        {"the table's checksum", data - 12, "\x01\x02"},
        {"the picture data garbled", data + 40, std::string(64, 'x')},
        {"the file cut short", data + 100, "", true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string damaged = d.cut ? bytes.substr(0, d.at) : bytes;
        // Replaces as many bytes as it inserts, so the file keeps its length and its other parts
        // stay where they were.
        if (!d.cut) damaged.replace(d.at, d.with.size(), d.with);
        const fs::path file = dir / "damaged.png";
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the file is read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        strips::Layout layout;
        if (!strips::read(file.string(), layout)) continue; // refused: decoded whole, which tells what is wrong
        bool opaque = true;
        std::string error;
        const auto px = byStrips(file, layout, opaque, error);
        // Garbled data may still inflate; it must stay within the picture (the sanitizers
        // check), and data that does not inflate is told.
        if (px.empty()) {
            EXPECT_NE(error, "");
        }
    }
}
