// Sprites and textures from files (sidecars, sharing, missing and broken files) and the
// registered fields of the render types.

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder of pictures and sidecars on disk and makes it the only resource
// root. The process id in the folder name keeps test processes that run at the same time apart.
// Roots and caches outlast a single test, so both are reset on the way in and on the way out.
class SpriteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tb_sprite_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "sprites");
        writePng("sprites/plain", 8, 8);
        writePng("sprites/framed", 8, 8);
        // At 50 pixels per unit the 4 pixel rect is 0.08 units on a side, which the sidecar test
        // below relies on.
        writeText("sprites/framed.sprite.json", R"({"pixelsPerUnit": 50, "pivot": [0, 1], "rect": [2, 2, 4, 4]})");
        writePng("sprites/broken", 8, 8);
        writeText("sprites/broken.sprite.json", "{ not json");
        writePng("sprites/outside", 8, 8);
        // The rect starts at 4 and is 8 wide, so it would end at 12 in a picture of only 8 pixels.
        writeText("sprites/outside.sprite.json", R"({"rect": [4, 4, 8, 8]})");
        // The name resolves to a file that exists but cannot be decoded, which is a different
        // failure from a missing file.
        writeText("sprites/notapicture.png", "hello");
        // Must be read before setRoots replaces the list, or TearDown would have nothing to
        // restore.
        previousRoots = engine::Resources::roots();
        engine::Resources::setRoots({root});
        // Loads are shared by path, so a "sprites/plain" kept from an earlier test would otherwise
        // be handed out instead of the new file.
        engine::Sprite::clearCache();
        engine::Texture::clearCache();
    }
    void TearDown() override {
        engine::Resources::setRoots(previousRoots);
        engine::Sprite::clearCache();
        engine::Texture::clearCache();
        fs::remove_all(root);
    }
    void writePng(const std::string& path, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
        // IMG_SavePNG returns 0 on success. A failed ASSERT returns from this helper only, not
        // from its caller.
        ASSERT_EQ(IMG_SavePNG(s, (root / (path + ".png")).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before anything loads it.
    void writeText(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    fs::path root;
    std::vector<fs::path> previousRoots;
};

TEST_F(SpriteFiles, PlainPictureGetsTheDefaults) {
    auto s = engine::Sprite::load("sprites/plain");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->resourcePath(), "sprites/plain");
    EXPECT_EQ(s->rect(), (engine::Rect{0, 0, 8, 8}));
    EXPECT_EQ(s->pivot(), glm::vec2(0.5f));
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100);
    // 8 pixels at the default 100 pixels per unit make 0.08 units.
    EXPECT_EQ(s->worldSize(), glm::vec2(0.08f));
    ASSERT_NE(s->texture(), nullptr);
    EXPECT_EQ(s->texture()->width(), 8);
}

TEST_F(SpriteFiles, SidecarSetsRectPivotAndScale) {
    auto s = engine::Sprite::load("sprites/framed");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rect(), (engine::Rect{2, 2, 4, 4}));
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 50);
    // The pivot is the local origin. With pivot (0, 1) and a size of 0.08, x runs from 0 to 0.08
    // and y from -0.08 to 0, so a pivot y of 1 is the top edge.
    EXPECT_EQ(s->localMin(), glm::vec2(0, -0.08f));
    EXPECT_EQ(s->localMax(), glm::vec2(0.08f, 0));
}

TEST_F(SpriteFiles, LoadsAreSharedByPath) {
    auto a = engine::Sprite::load("sprites/plain");
    auto b = engine::Sprite::load("sprites/plain");
    EXPECT_EQ(a, b);
    // Loading the texture directly must give the one the sprite already holds, so the picture is
    // not loaded a second time.
    EXPECT_EQ(engine::Texture::load("sprites/plain"), a->texture());
    EXPECT_EQ(engine::Sprite::load("sprites/framed")->texture()->resourcePath(), "sprites/framed");
}

TEST_F(SpriteFiles, BadSidecarsFallBackToDefaultsWithAMessage) {
    engine::LogCapture log;
    auto broken = engine::Sprite::load("sprites/broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->rect(), (engine::Rect{0, 0, 8, 8}));
    // The count covers errors that contain the given text, so part of the message is enough.
    EXPECT_EQ(log.errors("broken.sprite.json"), 1u);
    auto outside = engine::Sprite::load("sprites/outside");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->rect(), (engine::Rect{0, 0, 8, 8}));
    EXPECT_EQ(log.errors("does not fit"), 1u);
}

// Numbers that would place or size the sprite beyond a float (or beyond any screen) are
// refused like any other bad sidecar: the defaults, with one message naming the file.
TEST_F(SpriteFiles, SidecarNumbersBeyondTheirLimitsFallBackToDefaults) {
    // 1e300 fits a double but not a float, and 1e39 lies above the float maximum of about 3.4e38.
    // 1e-38 is positive yet far below the lower limit of 0.01. The quoted "50" fails on its kind,
    // not its range, hence the different message.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"pivot": [1e300, 0.5]})", "\"pivot\" must be numbers within -100..100"},
        {R"({"pivot": [0.5, -101]})", "\"pivot\" must be numbers within -100..100"},
        {R"({"pixelsPerUnit": 1e-38})", "\"pixelsPerUnit\" must be numbers within 0.01..100000"},
        {R"({"pixelsPerUnit": 0})", "\"pixelsPerUnit\" must be numbers within 0.01..100000"},
        {R"({"pixelsPerUnit": "50"})", "\"pixelsPerUnit\" must be a number"},
        {R"({"rect": [0, 0, 1e39, 4]})", "\"rect\" must be numbers within -4096..8192"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        writeText("sprites/plain.sprite.json", text);
        // Without this the second case would get the sprite cached by the first and its sidecar
        // would not be read.
        engine::Sprite::clearCache();
        engine::LogCapture log;
        auto s = engine::Sprite::load("sprites/plain");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pivot(), glm::vec2(0.5f));
        EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100);
        EXPECT_EQ(s->rect(), (engine::Rect{0, 0, 8, 8}));
        EXPECT_EQ(log.errors(message), 1u) << (log.entries().empty() ? "" : log.entries()[0].message);
        // Counting without a text shows that nothing was logged besides the expected message.
        EXPECT_EQ(log.errors(), 1u);
    }
}

TEST_F(SpriteFiles, MissingOrUnreadablePicturesReadAsAbsentAndLogOnce) {
    engine::LogCapture log;
    // After the missing picture and the undecodable one come a path that climbs out of the root,
    // an absolute path and an empty one. Each is loaded twice, so the counts of 1 below show that
    // a repeated failure stays quiet.
    for (const char* path : {"sprites/none", "sprites/notapicture", "../sprites/plain", "/etc/passwd", ""}) {
        EXPECT_EQ(engine::Sprite::load(path), nullptr) << path;
        EXPECT_EQ(engine::Sprite::load(path), nullptr) << path;
    }
    EXPECT_EQ(log.errors("sprites/none"), 1u);
    EXPECT_EQ(log.errors("sprites/notapicture"), 1u);

    engine::World world;
    auto* r = world.createObject("Key")->addComponent<engine::SpriteRenderer>();
    r->setSprite(engine::Sprite::load("sprites/none"));
    EXPECT_EQ(r->sprite(), nullptr);
    // A renderer without a sprite has to get through a frame; the test passes if the step returns.
    world.stepFrames(1);
}

TEST_F(SpriteFiles, RegisteredFieldsSetAndCopyTheRenderer) {
    engine::registerRenderTypes();
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find("SpriteRenderer");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->is("Renderer"));
    for (const char* f : {"sprite", "color", "sortingLayerName", "sortingOrder", "enabled", "flipX", "flipY"})
        EXPECT_NE(info->field(f), nullptr) << f;
    EXPECT_EQ(info->field("sprite")->refType, "sprite");

    engine::World world;
    auto* original = world.createObject("Key");
    auto* r = original->addComponent<engine::SpriteRenderer>();
    std::string error;
    // The field takes a resource path and loads the sprite behind it, so a set can fail when the
    // file is missing, as happens further down.
    EXPECT_TRUE(info->field("sprite")->set(*r, engine::Value(engine::ResourcePath{"sprites/framed"}), error)) << error;
    EXPECT_TRUE(info->field("color")->set(*r, engine::Value(engine::Color{1, 0, 0, 0.5f}), error));
    EXPECT_TRUE(info->field("sortingLayerName")->set(*r, engine::Value(std::string("Front")), error));
    EXPECT_TRUE(info->field("sortingOrder")->set(*r, engine::Value(7), error));
    EXPECT_TRUE(info->field("enabled")->set(*r, engine::Value(false), error));
    EXPECT_FALSE(r->enabled());
    EXPECT_FALSE(info->field("sprite")->set(*r, engine::Value(engine::ResourcePath{"sprites/none"}), error));
    EXPECT_NE(r->sprite(), nullptr) << "a failed set leaves the field";

    // The copy is made after the fields were set, so each value checked below must have been
    // carried over from the original. The sprite itself is shared, not duplicated.
    auto* copy = world.instantiate(*original)->getComponent<engine::SpriteRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sprite(), r->sprite());
    EXPECT_EQ(copy->color(), (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(copy->sortingLayerName, "Front");
    EXPECT_EQ(copy->sortingOrder, 7);
    EXPECT_FALSE(copy->enabled());

    const engine::TypeInfo* cam = engine::TypeRegistry::instance().find("Camera");
    ASSERT_NE(cam, nullptr);
    for (const char* f : {"orthographicSize", "depth", "clearFlags", "backgroundColor", "cullingMask",
                          "viewportPosition", "viewportSize"})
        EXPECT_NE(cam->field(f), nullptr) << f;
}

} // namespace
