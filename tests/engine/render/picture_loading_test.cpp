// Pictures from files: decoded when first drawn (or together before the frame that draws
// them), never held twice, and drawn from the copy that fits the screen's density.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

TEST_F(PictureFiles, CopiesOfAnotherShapeAreNotUsed) {
    write("sprites/odd.png", 40, 20, red);
    write("sprites/odd@5.png", 20, 20, green);
    write("sprites/odd@x.png", 20, 10, green);
    engine::LogCapture log;
    auto t = engine::Texture::load("sprites/odd");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->copies(), 1);
    EXPECT_EQ(log.errors("not the shape"), 1u);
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
