// Pictures from files: decoded when first drawn (or together before the frame that draws
// them), never held twice, and drawn from the copy that fits the screen's density.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "render_fixture.h"

namespace {

namespace fs = std::filesystem;
using tbtest::RenderFixture;

const engine::Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

class PictureFiles : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        root = fs::temp_directory_path() / ("tinyband-picture-loading-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sprites");
        previous = engine::Resources::roots();
        engine::Resources::setRoots({root});
        engine::Texture::clearCache();
        engine::Sprite::clearCache();
        // A 4 x 2 unit picture at 10 px per unit in red, its copies at 5 (green) and 2 (blue).
        write("sprites/flag.png", 40, 20, red);
        write("sprites/flag@5.png", 20, 10, green);
        write("sprites/flag@2.png", 8, 4, blue);
        std::ofstream(root / "sprites/flag.sprite.json") << R"({"pixelsPerUnit": 10})";
        write("sprites/other.png", 40, 20, red);
    }
    void TearDown() override {
        engine::Resources::setRoots(previous);
        engine::Texture::clearCache();
        engine::Sprite::clearCache();
        engine::Texture::setScreenDensity(0);
        fs::remove_all(root);
        RenderFixture::TearDown();
    }
    void write(const std::string& path, int w, int h, engine::Rgba8 c) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
        ASSERT_TRUE((engine::Screenshot{w, h, px}.savePng(root / path)));
    }

    fs::path root;
    std::vector<fs::path> previous;
};

TEST_F(PictureFiles, TheCopyDrawnIsTheSmallestWithTheScreensDensity) {
    auto sprite = engine::Sprite::load("sprites/flag");
    ASSERT_NE(sprite, nullptr);
    const engine::Texture& t = *sprite->texture();
    ASSERT_EQ(t.copies(), 3);
    // The screen is 100 px high: a camera of orthographic size s shows 100 / (2 s) px per unit.
    struct Case {
        float orthographicSize;
        int copy;
        engine::Rgba8 drawn;
    } cases[] = {{2.5f, 0, red},  // 20 px per unit: more than the picture has, so the full size
                 {5, 0, red},     // 10: exactly the full size's
                 {8, 0, red},     // 6.25: the copy at 5 would be magnified
                 {10.2f, 1, green}, // 4.9: within 2 % of the copy at 5
                 {20, 1, green},  // 2.5
                 {25, 2, blue},   // 2
                 {40, 2, blue}};  // 1.25: the smallest there is
    engine::Camera* camera = addCamera();
    addSprite(sprite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orthographicSize);
        engine::Texture::newScreen(); // as if each were another screen
        camera->orthographicSize = c.orthographicSize;
        EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), c.drawn);
        EXPECT_EQ(t.chosenCopy(), c.copy);
        EXPECT_EQ(t.width(), 40) << "sizes stay those of the full picture";
        EXPECT_EQ(sprite->worldSize(), glm::vec2(4, 2));
        EXPECT_EQ(t.surface(), nullptr) << "uploaded: the decoded pixels are gone";
    }
    // On one screen a picture keeps the densest copy it was drawn from (a picture drawn in
    // the world and on a canvas is not uploaded again at every pass); a new screen size
    // chooses again.
    camera->orthographicSize = 5;
    EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), red);
    const auto uploads = engine::Texture::costs().uploaded;
    camera->orthographicSize = 25;
    EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), red);
    EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), red);
    EXPECT_EQ(engine::Texture::costs().uploaded, uploads);
    render->display()->handleResize(W * 2, H * 2); // 4 px per unit now
    world.stepFrames(1);
    EXPECT_EQ(t.chosenCopy(), 1) << "4 px per unit: the copy at 5";
    // A picture drawn without a sprite has no density of its own: always the full size.
    auto plain = engine::Texture::load("sprites/other");
    EXPECT_EQ(plain->copies(), 1);
}

// The browser ships, of a picture its screen draws from a copy, the full size's header alone:
// its size lays the picture out, and the copies are drawn at every density, the largest where
// the screen is denser than it.
TEST_F(PictureFiles, AFullSizeThatIsItsHeaderAloneGivesTheSizeAndItsCopiesAreDrawn) {
    std::string png;
    {
        std::ifstream in(root / "sprites/flag.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    const char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xAE', '\x42', '\x60', '\x82'};
    std::ofstream(root / "sprites/flag.png", std::ios::binary | std::ios::trunc)
        << png.substr(0, 8 + 25) << std::string(end, sizeof end);
    engine::LogCapture log;
    auto sprite = engine::Sprite::load("sprites/flag");
    ASSERT_NE(sprite, nullptr);
    const engine::Texture& t = *sprite->texture();
    EXPECT_EQ(t.width(), 40);
    EXPECT_EQ(sprite->worldSize(), glm::vec2(4, 2));
    engine::Camera* camera = addCamera();
    addSprite(sprite);
    for (auto [orthographicSize, copy, drawn] : {std::tuple{2.5f, 1, green}, {10.2f, 1, green}, {40.0f, 2, blue}}) {
        SCOPED_TRACE(orthographicSize);
        engine::Texture::newScreen();
        camera->orthographicSize = orthographicSize;
        EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), drawn);
        EXPECT_EQ(t.chosenCopy(), copy);
    }
    EXPECT_EQ(log.errors(), 0u);
}

TEST_F(PictureFiles, CopiesOfAnotherShapeOrCutShortAreNotUsed) {
    write("sprites/odd.png", 40, 20, red);
    write("sprites/odd@5.png", 20, 20, green);
    write("sprites/odd@x.png", 20, 10, green);
    write("sprites/odd@2.png", 8, 4, green);
    std::filesystem::resize_file(root / "sprites/odd@2.png", std::filesystem::file_size(root / "sprites/odd@2.png") - 8);
    engine::LogCapture log;
    auto t = engine::Texture::load("sprites/odd");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->copies(), 1);
    EXPECT_EQ(log.errors("not the shape"), 1u);
    EXPECT_EQ(log.errors("cut short"), 1u);
}

TEST_F(PictureFiles, PicturesAreDecodedWhenTheirRendererIsShownAndHeldOnce) {
    addCamera();
    auto* shown = addSprite(engine::Sprite::load("sprites/flag"));
    auto* hidden = addSprite(engine::Sprite::load("sprites/other"));
    hidden->gameObject().setActive(false);
    const engine::Texture& a = *shown->sprite()->texture();
    const engine::Texture& b = *hidden->sprite()->texture();
    EXPECT_FALSE(a.ready()) << "loading reads the size only";
    EXPECT_EQ(shown->worldBounds().size(), glm::vec3(4, 2, 0)) << "bounds without decoding";
    const auto before = engine::Texture::costs();
    world.stepFrames(1);
    EXPECT_TRUE(a.ready());
    EXPECT_EQ(a.surface(), nullptr) << "decoded, uploaded and let go";
    EXPECT_FALSE(b.ready()) << "a hidden object's picture waits";
    EXPECT_EQ(engine::Texture::costs().decoded - before.decoded, 1);
    hidden->gameObject().setActive(true);
    world.stepFrames(1);
    EXPECT_TRUE(b.ready());
    EXPECT_EQ(engine::Texture::costs().decoded - before.decoded, 2);
    world.stepFrames(3);
    EXPECT_EQ(engine::Texture::costs().decoded - before.decoded, 2) << "each decoded once";
}

// The RGBA pixels of a texture on the headless (software) renderer, where pictures are
// decoded straight into their texture.
std::vector<std::uint8_t> texturePixels(engine::Texture& t, engine::Display& d) {
    SDL_Texture* gpu = t.gpuTexture(d.renderer(), d.rendererId());
    std::vector<std::uint8_t> out;
    void* pixels = nullptr;
    int pitch = 0;
    Uint32 format = 0;
    int w = 0, h = 0;
    if (!gpu || SDL_QueryTexture(gpu, &format, nullptr, &w, &h) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        SDL_LockTexture(gpu, nullptr, &pixels, &pitch) != 0)
        return out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), static_cast<std::uint8_t*>(pixels) + y * pitch,
                   static_cast<std::uint8_t*>(pixels) + y * pitch + w * 4);
    SDL_UnlockTexture(gpu);
    return out;
}

std::vector<std::uint8_t> decodedByTheImageLibrary(const fs::path& file) {
    std::vector<std::uint8_t> out;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!s) return out;
    for (int y = 0; y < s->h; ++y)
        out.insert(out.end(), static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                   static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + s->w * 4);
    SDL_FreeSurface(s);
    return out;
}

TEST_F(PictureFiles, PicturesDecodedIntoTheirTextureHaveTheFilesPixels) {
    // Pictures of other kinds than the art build's RGBA: without alpha, with a palette.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 24, SDL_PIXELFORMAT_RGB24);
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_TRUE(rgb && indexed);
    for (int i = 0; i < rgb->h * rgb->pitch; ++i) static_cast<std::uint8_t*>(rgb->pixels)[i] = static_cast<std::uint8_t>(i * 37);
    const SDL_Color colours[3] = {{255, 0, 0, 255}, {0, 200, 0, 128}, {10, 20, 30, 0}};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 3);
    for (int i = 0; i < 16; ++i) static_cast<std::uint8_t*>(indexed->pixels)[(i / 4) * indexed->pitch + i % 4] = i % 3;
    ASSERT_EQ(IMG_SavePNG(rgb, (root / "sprites/rgb.png").string().c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(indexed, (root / "sprites/indexed.png").string().c_str()), 0);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(indexed);
    std::vector<std::pair<std::string, fs::path>> pictures = {{"sprites/rgb", root / "sprites/rgb.png"},
                                                              {"sprites/indexed", root / "sprites/indexed.png"},
                                                              {"sprites/flag", root / "sprites/flag.png"}};
    // And the art itself, full size and a copy.
    const fs::path art = fs::path(TB_ASSETS_BUILD_DIR) / "sprites";
    for (const char* name : {"game/background", "guitar/body@100", "character/owl_head", "particles/sparkle"})
        if (fs::exists(art / (std::string(name) + ".png"))) {
            fs::create_directories((root / "sprites" / name).parent_path());
            fs::copy_file(art / (std::string(name) + ".png"), root / "sprites" / (std::string(name) + ".png"));
            pictures.emplace_back(std::string("sprites/") + name, art / (std::string(name) + ".png"));
        }
    for (const auto& [path, file] : pictures) {
        SCOPED_TRACE(path);
        auto t = engine::Texture::load(path);
        ASSERT_NE(t, nullptr);
        const auto expected = decodedByTheImageLibrary(file);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(texturePixels(*t, *render->display()) == expected);
        EXPECT_EQ(t->surface(), nullptr) << "no copy in memory beside the texture";
    }
}

TEST_F(PictureFiles, APictureWhosePixelsAreBrokenIsToldOnceAndDrawsNothing) {
    // A whole file with a good header whose compressed pixels are garbage.
    write("sprites/garbled.png", 40, 20, red);
    std::string bytes;
    {
        std::ifstream in(root / "sprites/garbled.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (std::size_t i = idat + 4; i < idat + 20; ++i) bytes[i] = 'x';
    std::ofstream(root / "sprites/garbled.png", std::ios::binary | std::ios::trunc) << bytes;

    engine::LogCapture log;
    auto sprite = engine::Sprite::load("sprites/garbled");
    ASSERT_NE(sprite, nullptr) << "its size is known";
    addCamera()->backgroundColor = {0, 0, 0, 1};
    addSprite(sprite);
    EXPECT_EQ(pixelAfterFrame(W / 2, H / 2), (engine::Rgba8{0, 0, 0, 255}));
    world.stepFrames(3);
    EXPECT_EQ(log.errors("garbled"), 1u);
}

} // namespace
