// Composing a scene under a width-fitting camera: objects kept inside the view, backgrounds
// covering it, and canvases whose reference fits inside the screen.
#include <gtest/gtest.h>

#include "camera_world.h"
#include "engine/ui/canvas.h"
#include "src/camera/view_fit.h"
#include "src/camera/width_cameras.h"

namespace {

using camtest::CameraWorld;

TEST(ViewFitTest, KeepInViewMovesAnObjectOnlyAsFarAsItsBoxNeeds) {
    struct Case {
        int w, h;          // screen; the camera shows 19.2 units across
        glm::vec2 at;      // where the scene puts the object
        glm::vec2 expected;
    };
    // A 4 x 1 box around the object, 0.1 of margin. 1920x1080: the view is 19.2 x 10.8;
    // 2436x1125: 19.21 x 8.87 (887 design pixels high, top at 4.435); 1080x1920: 19.2 x 34.13.
    const Case cases[] = {
        {1920, 1080, {0, 3.5f}, {0, 3.5f}},             // inside: stays
        {2436, 1125, {0, 4.2f}, {0, 4.435f - 0.6f}},    // the top edge came down: pushed down
        {2436, 1125, {8.5f, -4.2f}, {9.6033f - 2.1f, -4.435f + 0.6f}}, // a corner: pushed in both ways
        {1080, 1920, {0, 3.5f}, {0, 3.5f}},             // a taller view: stays where it was put
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.at.x << ", " << c.at.y);
        CameraWorld w(c.w, c.h);
        auto* fit = w.camera->gameObject().addComponent<ScaleWidthCamera>();
        fit->targetWidth = 1920;
        w.frames(1);
        engine::GameObject* o = w.world.createObject("Panel");
        o->transform().setPosition({c.at, 0});
        o->setActive(false);
        auto* keep = o->addComponent<KeepInView>();
        keep->extentMin = {-2, -0.5f};
        keep->extentMax = {2, 0.5f};
        o->setActive(true);
        EXPECT_NEAR(o->transform().position().x, c.expected.x, 1e-3f) << "on creation";
        EXPECT_NEAR(o->transform().position().y, c.expected.y, 2e-3f) << "on creation";
        w.frames(1);
        EXPECT_NEAR(o->transform().position().y, c.expected.y, 2e-3f);
    }
}

TEST(ViewFitTest, KeepInViewFollowsTheScreenBackToWhereTheScenePutIt) {
    CameraWorld w(1920, 1080);
    w.camera->gameObject().addComponent<ScaleWidthCamera>()->targetWidth = 1920;
    engine::GameObject* o = w.world.createObject("Panel");
    o->transform().setPosition({0, 4.5f, 0});
    o->addComponent<KeepInView>(); // a 1 x 1 box, 0.1 margin
    w.frames(1);
    EXPECT_FLOAT_EQ(o->transform().position().y, 4.5f);
    engine::Screen::setSize(2436, 1125);
    w.frames(1);
    EXPECT_NEAR(o->transform().position().y, 4.435f - 0.6f, 2e-3f);
    engine::Screen::setSize(1920, 1080);
    w.frames(1);
    EXPECT_FLOAT_EQ(o->transform().position().y, 4.5f);
}

TEST(ViewFitTest, FillViewCoversTheViewKeepingItsProportions) {
    struct Case {
        int w, h;
        float scale;
    };
    // A 19.2 x 10.8 background under a camera 19.2 units across.
    for (Case c : {Case{1920, 1080, 1.0f}, Case{2436, 1125, 1.0f}, Case{1080, 1920, 3.1604939f}, Case{1024, 768, 1.3333334f}}) {
        CameraWorld w(c.w, c.h);
        w.camera->gameObject().addComponent<ScaleWidthCamera>()->targetWidth = 1920;
        engine::SpriteRenderer* bg = w.sprite("Background", 19.2f, 10.8f);
        bg->gameObject().addComponent<FillView>();
        w.frames(1);
        EXPECT_NEAR(bg->transform().localScale().x, c.scale, 2e-3f) << c.w << "x" << c.h;
        EXPECT_EQ(bg->transform().localScale().x, bg->transform().localScale().y);
    }
}

TEST(ViewFitTest, CanvasFitInsideFollowsTheSideThatLimits) {
    CameraWorld w(1080, 1920);
    engine::GameObject* o = w.world.createObject("Canvas");
    auto* canvas = o->addComponent<engine::Canvas>();
    o->addComponent<CanvasFitInside>();
    EXPECT_EQ(canvas->matchWidthOrHeight, 0.0f) << "narrower than the reference: the width";
    engine::Screen::setSize(2436, 1125);
    w.frames(1);
    EXPECT_EQ(canvas->matchWidthOrHeight, 1.0f) << "wider: the height";
}

TEST(ViewFitTest, ScaleWidthCameraIsFittedOnCreation) {
    CameraWorld w(1024, 768);
    w.camera->gameObject().setActive(false);
    w.camera->gameObject().addComponent<ScaleWidthCamera>();
    w.camera->gameObject().setActive(true);
    EXPECT_FLOAT_EQ(w.camera->orthographicSize, 2.4f);
}

} // namespace
