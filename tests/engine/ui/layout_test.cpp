// Canvas scaling and RectTransform layout: where elements land on screens of other sizes,
// the transform as the truth for positions, and layout work only when something changed.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/register.h"
#include "ui_world.h"

namespace {

using engine::Rect;
using uitest::Placement;
using uitest::UiWorld;

void expectRect(const std::optional<Rect>& got, Rect want, const std::string& what) {
    ASSERT_TRUE(got) << what;
    EXPECT_NEAR(got->x, want.x, 0.01f) << what;
    EXPECT_NEAR(got->y, want.y, 0.01f) << what;
    EXPECT_NEAR(got->width, want.width, 0.01f) << what;
    EXPECT_NEAR(got->height, want.height, 0.01f) << what;
}

TEST(CanvasScale, FollowsWidthHeightOrABlend) {
    UiWorld w;
    engine::Canvas* c = w.canvas();
    c->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    c->referenceResolution = {1920, 1080};
    struct Case { int w, h; float match, scale; };
    for (Case k : {Case{1920, 1080, 0.5f, 1.0f}, Case{1024, 768, 0.0f, 1024.0f / 1920.0f},
                   Case{1024, 768, 1.0f, 768.0f / 1080.0f},
                   Case{1024, 768, 0.5f, std::sqrt(1024.0f / 1920.0f * 768.0f / 1080.0f)},
                   Case{3840, 2160, 0.3f, 2.0f}}) {
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFor(k.w, k.h), k.scale, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
    }
    c->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    c->scaleFactor = 2.0f;
    EXPECT_FLOAT_EQ(c->scaleFor(1024, 768), 2.0f);
}

TEST(RectTransformLayout, AnchorsPivotsAndStretchOnAnyScreen) {
    UiWorld w(1920, 1080);
    engine::Canvas* c = w.canvas();
    c->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    c->matchWidthOrHeight = 0.0f;
    Placement centred; // centre of the screen
    centred.size = {200, 100};
    Placement corner; // 20 units in from the top-right corner
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.position = {-20, -20};
    corner.size = {100, 50};
    Placement bar; // the bottom edge, 20 units in from each side, 10 up
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};
    bar.position = {0, 10};
    bar.size = {-40, 80};
    Placement inset; // fills its parent (the corner element) less 5 units on each side
    inset.anchorMin = {0, 0};
    inset.anchorMax = {1, 1};
    inset.size = {-10, -10};
    auto* a = w.element("centred", *c, centred);
    auto* b = w.element("corner", *c, corner);
    auto* d = w.element("bar", *c, bar);
    auto* e = w.element("inset", *b, inset);
    Placement overInset = inset; // takes more than its parent has: empty, not mirrored
    overInset.size = {-300, -300};
    auto* f = w.element("over-inset", *b, overInset);

    for (auto [sw, sh] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{3840, 2160}}) {
        engine::Screen::setSize(sw, sh);
        const float s = static_cast<float>(sw) / 1920.0f, W = static_cast<float>(sw), H = static_cast<float>(sh);
        const std::string on = std::to_string(sw) + "x" + std::to_string(sh);
        expectRect(w.ui->screenRect(*a), {W / 2 - 100 * s, H / 2 - 50 * s, 200 * s, 100 * s}, "centred " + on);
        expectRect(w.ui->screenRect(*b), {W - 120 * s, H - 70 * s, 100 * s, 50 * s}, "corner " + on);
        expectRect(w.ui->screenRect(*d), {20 * s, 10 * s, W - 40 * s, 80 * s}, "bar " + on);
        expectRect(w.ui->screenRect(*e), {W - 115 * s, H - 65 * s, 90 * s, 40 * s}, "inset " + on);
        expectRect(w.ui->screenRect(*f), {W - 70 * s, H - 45 * s, 0, 0}, "over-inset " + on);
        // The world position of a screen-space element is its pivot in screen pixels.
        const glm::vec3 p = b->transform().position();
        EXPECT_NEAR(p.x, W - 20 * s, 0.01f) << on;
        EXPECT_NEAR(p.y, H - 20 * s, 0.01f) << on;
    }
}

TEST(RectTransformLayout, TheTransformMovesTheElementAndKeepsItsAnchoredPositionOnResize) {
    UiWorld w(1000, 500);
    engine::Canvas* c = w.canvas();
    Placement corner;
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.position = {-20, -20};
    corner.size = {100, 50};
    auto* b = w.element("corner", *c, corner);
    w.frame();
    // Code or a tween moves the world position (screen pixels): the element follows.
    b->transform().setPosition({900, 400, 0});
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, -100);
    EXPECT_FLOAT_EQ(b->anchoredPosition().y, -100);
    expectRect(w.ui->screenRect(*b), {800, 350, 100, 50}, "moved");
    // Another screen: the same offset from the new corner.
    engine::Screen::setSize(800, 600);
    w.frame();
    expectRect(w.ui->screenRect(*b), {600, 450, 100, 50}, "resized");
    b->setAnchoredPosition({-10, -10});
    EXPECT_FLOAT_EQ(b->transform().position().x, 790);
}

// Beside a view turned onto a portrait screen: a canvas keeps the scale it has on the same
// screen held landscape, upright; one turned with the stage lays out on the screen measured
// the other way round and is drawn, and hit, a quarter turn round.
TEST(RectTransformLayout, BesideATurnedViewCanvasesKeepTheirLandscapeScaleUprightOrTurned) {
    UiWorld w(200, 400);
    w.camera->quarterTurn = true;
    engine::Canvas* c = w.canvas();
    c->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    c->referenceResolution = {400, 200};
    c->matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(c->scaleFor(200, 400), 1.0f) << "as on 400x200, not 200 / 400";
    Placement corner;
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.position = {-20, -20};
    corner.size = {100, 50};
    auto* b = w.element("corner", *c, corner);
    auto* button = b->gameObject().addComponent<engine::Image>()->gameObject().addComponent<engine::Button>();
    w.frame();
    expectRect(w.ui->screenRect(*b), {80, 330, 100, 50}, "upright");

    c->quarterTurn = true; // the canvas's right runs down the screen, its top to the right
    w.frame();
    expectRect(w.ui->screenRect(*b), {130, 20, 50, 100}, "turned");
    w.stroke(0, {{155, 70}, {155, 70}});
    EXPECT_EQ(button->clickCount(), 1) << "hit where it is drawn";

    c->quarterTurn = false;
    w.camera->quarterTurn = false;
    engine::Screen::setSize(400, 200);
    w.frame();
    expectRect(w.ui->screenRect(*b), {280, 130, 100, 50}, "landscape");
}

TEST(RectTransformLayout, ACopyOfAnElementLandsAtTheSameAnchoredPlace) {
    engine::registerUiTypes(); // copies go through the type registry
    UiWorld w(1000, 500);
    engine::Canvas* c = w.canvas();
    Placement corner;
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.position = {-20, -20};
    corner.size = {100, 50};
    auto* b = w.element("corner", *c, corner);
    w.frame();
    b->setAnchoredPosition({-40, -30});
    engine::GameObject* copy = engine::instantiate(b->gameObject(), &c->transform());
    w.frame();
    expectRect(w.ui->screenRect(*copy->getComponent<engine::RectTransform>()), {860, 420, 100, 50}, "copy");
}

TEST(WorldSpaceCanvas, PlacedByItsTransformAndSeenThroughTheCamera) {
    UiWorld w(400, 200); // the camera shows one world unit per pixel, screen (0, 0) at world (0, 0)
    engine::Canvas* c = w.canvas();
    c->renderMode = engine::CanvasRenderMode::WorldSpace;
    auto* root = c->gameObject().getComponent<engine::RectTransform>();
    root->setSizeDelta({200, 100});
    c->transform().setPosition({200, 100, 0});
    c->transform().setLocalScale({0.5f, 0.5f, 1});
    Placement p; // the canvas's top-right quarter
    p.anchorMin = {0.5f, 0.5f};
    p.anchorMax = {1, 1};
    p.size = {0, 0};
    auto* e = w.element("quarter", *c, p);
    e->gameObject().addComponent<engine::Image>();
    w.frame();
    expectRect(w.ui->screenRect(*e), {200, 100, 50, 25}, "world space");
    EXPECT_EQ(w.ui->objectAt({225, 110}), &e->gameObject());
    EXPECT_EQ(w.ui->objectAt({190, 110}), nullptr);
}

TEST(RectTransformLayout, LaysOutOnlyWhenSomethingChanged) {
    UiWorld w(1000, 500);
    engine::Canvas* c = w.canvas();
    auto* a = w.element("a", *c, Placement{});
    w.frame();
    const auto after = w.ui->layoutCount();
    w.frame();
    w.frame();
    a->transform().setPosition({10, 10, 0}); // positions are the transform's: no layout
    w.frame();
    EXPECT_EQ(w.ui->layoutCount(), after);
    a->setSizeDelta({50, 50});
    w.frame();
    EXPECT_EQ(w.ui->layoutCount(), after + 1);
    engine::Screen::setSize(900, 500);
    w.frame();
    w.frame();
    EXPECT_EQ(w.ui->layoutCount(), after + 2);
}

} // namespace
