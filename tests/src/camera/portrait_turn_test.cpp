// A landscape stage on a portrait screen: the fitters turn the view a quarter turn and fit it
// to the screen measured the other way round, so that it shows the same world, at the same
// pixels per unit, as on the same screen held landscape; turned back, they undo it.
#include <gtest/gtest.h>

#include "camera_world.h"
#include "src/camera/camera_ratio.h"
#include "src/camera/width_cameras.h"

namespace {

using camtest::CameraWorld;
using camtest::expectRect;

struct Shape {
    int w, h;
};

// The world corners of the view (bottom-left, top-right) and the screen pixel of a point.
struct Seen {
    glm::vec2 lo, hi;
    float pixelsPerUnit;
    glm::vec2 pixelOf;
};

Seen seen(const engine::Camera& c, glm::vec3 point) {
    return {glm::vec2(c.viewportToWorldPoint({0, 0, 0})), glm::vec2(c.viewportToWorldPoint({1, 1, 0})),
            c.pixelsPerUnit(), glm::vec2(c.worldToScreenPoint(point))};
}

TEST(PortraitTurnTest, ScaleWidthCameraShowsThePortraitScreenTheLandscapeWorldTurned) {
    for (const auto& [landscape, portrait] : {std::pair{Shape{2436, 1125}, Shape{1125, 2436}},
                                              std::pair{Shape{2048, 1536}, Shape{1536, 2048}}}) {
        SCOPED_TRACE(testing::Message() << portrait.w << "x" << portrait.h);
        CameraWorld w(landscape.w, landscape.h);
        auto* fit = w.camera->gameObject().addComponent<ScaleWidthCamera>();
        fit->targetWidth = 1920;
        fit->turnOnPortrait = true;
        const glm::vec3 point{6.0f, 2.0f, 0.0f}; // right of the middle, a little up
        w.frames(1);
        ASSERT_FALSE(w.camera->quarterTurn);
        const Seen across = seen(*w.camera, point);
        const int height = fit->height;

        engine::Screen::setSize(portrait.w, portrait.h);
        w.frames(1);
        EXPECT_TRUE(w.camera->quarterTurn);
        EXPECT_EQ(fit->height, height);
        const Seen turned = seen(*w.camera, point);
        EXPECT_NEAR(turned.lo.x, across.lo.x, 1e-4f);
        EXPECT_NEAR(turned.lo.y, across.lo.y, 1e-4f);
        EXPECT_NEAR(turned.hi.x, across.hi.x, 1e-4f);
        EXPECT_NEAR(turned.hi.y, across.hi.y, 1e-4f);
        EXPECT_NEAR(turned.pixelsPerUnit, across.pixelsPerUnit, 1e-3f);
        // The view's right runs down the screen, its top towards the right edge.
        const glm::vec2 middle(portrait.w / 2.0f, portrait.h / 2.0f);
        EXPECT_NEAR(turned.pixelOf.x, middle.x + 2.0f * turned.pixelsPerUnit, 0.05f);
        EXPECT_NEAR(turned.pixelOf.y, middle.y - 6.0f * turned.pixelsPerUnit, 0.05f);
        const glm::vec3 back = w.camera->screenToWorldPoint({turned.pixelOf, 0.0f});
        EXPECT_NEAR(back.x, point.x, 1e-3f);
        EXPECT_NEAR(back.y, point.y, 1e-3f);

        engine::Screen::setSize(landscape.w, landscape.h); // turned back
        w.frames(1);
        EXPECT_FALSE(w.camera->quarterTurn);
        EXPECT_EQ(seen(*w.camera, point).pixelOf, across.pixelOf);
    }

    // Without turnOnPortrait a portrait screen is fitted across its width, as ever.
    CameraWorld plain(1125, 2436);
    auto* fit = plain.camera->gameObject().addComponent<ScaleWidthCamera>();
    fit->targetWidth = 1920;
    plain.frames(1);
    EXPECT_FALSE(plain.camera->quarterTurn);
    EXPECT_EQ(fit->height, 4157);
}

TEST(PortraitTurnTest, CameraRatioBoxesTheTurnedViewAsOnTheLandscapeScreen) {
    struct Case {
        Shape screen;
        bool turn;
        engine::Rect viewport;
        bool turned;
    };
    const Case cases[] = {
        {{2436, 1125}, true, {0.0894908f, 0, 0.8210184f, 1}, false}, // wider than 16:9: bars beside
        {{1125, 2436}, true, {0, 0.0894908f, 1, 0.8210184f}, true},  // the same bars, above and below
        {{2048, 1536}, true, {0, 0.125f, 1, 0.75f}, false},
        {{1536, 2048}, true, {0.125f, 0, 0.75f, 1}, true},
        {{1125, 2436}, false, {0, 0.3701124f, 1, 0.2597752f}, false}, // not asked to turn: a thin band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.w << "x" << c.screen.h << (c.turn ? " turning" : ""));
        CameraWorld w(c.screen.w, c.screen.h);
        auto* ratio = w.camera->gameObject().addComponent<CameraRatio>();
        ratio->_turnOnPortrait = c.turn;
        ratio->awake(); // fitted again with the field set (the first fit ran as it was added)
        EXPECT_EQ(w.camera->quarterTurn, c.turned);
        expectRect(w.camera->rect(), c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height, 1e-3f);
        EXPECT_NEAR(w.camera->aspect(), 16.0f / 9.0f, 1e-3f);
    }
}

} // namespace
