// What canvases draw: images where their rectangles are, canvases in sorting order, masks
// that clip, labels placed and scaled by their canvas, and pressed buttons tinted.

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/data/resources.h"
#include "engine/render/sprite.h"
#include "engine/text/font.h"
#include "engine/text/label.h"
#include "engine/ui/rect_mask.h"
#include "ui_world.h"

namespace {

using engine::Rgba8;
using uitest::Placement;
using uitest::UiWorld;

bool near(Rgba8 p, int r, int g, int b) { return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8; }

TEST(UiDrawing, ImagesCanvasOrderAndMasks) {
    UiWorld w(400, 200, true);
    engine::Canvas* back = w.canvas("back", 1);
    engine::Canvas* front = w.canvas("front", 0);
    w.image("red", *back, {100, 50}, {100, 100})->setColor({1, 0, 0, 1});
    w.image("green", *front, {150, 50}, {100, 100})->setColor({0, 1, 0, 1});
    engine::Image* blue = w.image("blue", *front, {300, 0}, {50, 50});
    blue->setColor({0, 0, 1, 1});
    blue->gameObject().addComponent<engine::RectMask>();
    w.image("inside", *blue, {25, 25}, {100, 100})->setColor({1, 1, 0, 1}); // reaches past the mask
    w.frame();
    engine::Screenshot shot = w.render->readPixels();
    EXPECT_TRUE(near(shot.pixel(120, 100), 255, 0, 0));
    EXPECT_TRUE(near(shot.pixel(175, 100), 255, 0, 0)) << "the canvas of higher order is on top";
    EXPECT_TRUE(near(shot.pixel(225, 100), 0, 255, 0));
    EXPECT_TRUE(near(shot.pixel(50, 100), 0, 0, 0));
    EXPECT_TRUE(near(shot.pixel(310, 10), 0, 0, 255));
    EXPECT_TRUE(near(shot.pixel(340, 40), 255, 255, 0));
    EXPECT_TRUE(near(shot.pixel(370, 70), 0, 0, 0)) << "clipped by the mask";
    front->sortingOrder = 2;
    w.frame();
    EXPECT_TRUE(near(w.render->readPixels().pixel(175, 100), 0, 255, 0));
}

TEST(UiDrawing, ImagesAreDrawnFromTheCopyForTheirCanvasNotForTheWorld) {
    // The camera shows 1 px per world unit, so a world sprite would take the smallest copy;
    // the canvas draws at its reference scale (100 px per unit by the art's convention), so
    // its image takes the full size. The full picture is red, its copy at 50 green.
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tinyband-ui-copies-" + std::to_string(::getpid()));
    fs::create_directories(root / "sprites");
    auto write = [&](const char* name, int w, int h, std::uint8_t r, std::uint8_t g) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, 0, 255});
        ASSERT_TRUE((engine::Screenshot{w, h, px}.savePng(root / "sprites" / name)));
    };
    write("panel.png", 100, 100, 255, 0);
    write("panel@50.png", 50, 50, 0, 255);
    const auto previous = engine::Resources::roots();
    engine::Resources::setRoots({root});
    engine::Texture::clearCache();
    engine::Sprite::clearCache();
    {
        UiWorld w(400, 200, true);
        engine::Canvas* c = w.canvas();
        engine::Image* image = w.image("panel", *c, {100, 50}, {100, 100});
        image->setSprite(engine::Sprite::load("sprites/panel"));
        w.frame();
        EXPECT_TRUE(near(w.render->readPixels().pixel(150, 100), 255, 0, 0));
        EXPECT_EQ(image->sprite()->texture()->chosenCopy(), 0);
        c->scaleFactor = 0.5f; // the canvas at half scale: 50 px per unit
        engine::Texture::newScreen();
        w.frame();
        EXPECT_TRUE(near(w.render->readPixels().pixel(75, 50), 0, 255, 0));
        EXPECT_EQ(image->sprite()->texture()->chosenCopy(), 1);
    }
    engine::Resources::setRoots(previous);
    engine::Texture::clearCache();
    engine::Sprite::clearCache();
    fs::remove_all(root);
}

TEST(UiDrawing, LabelsArePlacedAndScaledByTheirCanvas) {
    const auto previous = engine::Resources::roots();
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR});
    engine::Font::clearCache();
    if (!std::filesystem::exists(std::filesystem::path(TB_ASSETS_BUILD_DIR) / "fonts/main.ttf"))
        GTEST_SKIP() << "the built font is missing";
    UiWorld w(960, 540, true); // half the reference screen
    engine::Canvas* c = w.canvas();
    c->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    Placement p;
    p.anchorMin = p.anchorMax = p.pivot = {0, 0};
    p.position = {200, 200};
    p.size = {800, 200};
    auto* rt = w.element("title", *c, p);
    auto* label = rt->gameObject().addComponent<engine::Label>();
    label->text = "Hello";
    label->fontSize = 120;
    label->alignment = engine::TextAlignment::Center;
    label->setColor({1, 1, 1, 1});
    w.frame();
    // The element is at (100, 100) .. (500, 200) on this screen.
    EXPECT_EQ(label->rect(), (engine::Rect{100, 100, 400, 100}));
    int lit = 0, outside = 0, top = 0, bottom = 1 << 20;
    engine::Screenshot shot = w.render->readPixels();
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x) {
            if (shot.pixel(x, y).r < 128) continue;
            ++lit;
            if (x < 100 || x >= 500 || y < 100 || y >= 200) ++outside;
            top = std::max(top, y), bottom = std::min(bottom, y);
        }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(top - bottom, 70) << "the text is drawn at half its size";
    EXPECT_GT(top - bottom, 30);
    engine::Resources::setRoots(previous);
    engine::Font::clearCache();
}

} // namespace
