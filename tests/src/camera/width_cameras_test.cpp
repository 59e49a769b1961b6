// Width-fitting cameras: the worked figures for each screen shape, refits only on a change
// of screen size, tweened target widths, and the black bars painted before drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_world.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "src/camera/width_cameras.h"

namespace {

using camtest::CameraWorld;
using camtest::expectRect;

// The first three values are exact ties and go to the even neighbour: 994.5 becomes 994, where
// rounding halves up would give 995. The last is no tie and simply goes to the closer number.
TEST(WidthCamerasTest, NearestRoundsHalvesToEven) {
    EXPECT_EQ(camera_fit::nearest(1327.5f), 1328);
    EXPECT_EQ(camera_fit::nearest(995.5f), 996);
    EXPECT_EQ(camera_fit::nearest(994.5f), 994);
    EXPECT_EQ(camera_fit::nearest(995.625f), 996);
}

// ScaleWidthCamera keeps the design width and derives the height from the screen: 640 * 1080 /
// 1920 = 360, and 640 * 768 / 1024 = 480. At 100 pixels per unit the orthographic size is half of
// that, 360 / 200 = 1.8. One component goes through the three sizes, so each result must replace
// the one before.
TEST(WidthCamerasTest, ScaleWidthAndPixelDensityFollowTheScreenEveryFrame) {
    struct Case {
        int w, h, height;
        float size;
    };
    CameraWorld w(1920, 1080);
    auto* scale = w.camera->gameObject().addComponent<ScaleWidthCamera>();
    for (const Case& c : {Case{1920, 1080, 360, 1.8f}, Case{2400, 1080, 288, 1.44f}, Case{1024, 768, 480, 2.4f}}) {
        engine::Screen::setSize(c.w, c.h);
        w.frames(1);
        EXPECT_EQ(scale->height, c.height) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(w.camera->orthographicSize, c.size) << c.w << "x" << c.h;
    }

    // PixelDensityCamera depends on the screen height alone: 1080 / 200 = 5.4 and, held upright,
    // 1920 / 200 = 9.6.
    CameraWorld d(1920, 1080);
    d.camera->gameObject().addComponent<PixelDensityCamera>();
    d.frames(1);
    EXPECT_FLOAT_EQ(d.camera->orthographicSize, 5.4f);
    engine::Screen::setSize(1080, 1920);
    d.frames(1);
    EXPECT_FLOAT_EQ(d.camera->orthographicSize, 9.6f);
}

TEST(WidthCamerasTest, FixedCameraRatioChoosesItsFitByScreenShape) {
    struct Case {
        int w, h;
        const char* ratio; // the logged screen ratio relative to 16:9
        const char* kind;  // "Largo" or "Ancho"
        int height;
        float size;
        engine::Rect viewport;
    };
    // Screens wider than 16:9 take the "Largo" branch with a height of 990; 16:9 itself and
    // narrower ones take "Ancho". There the heights match a design width of 1770: 1770 * 1080 /
    // 1920 = 995.625 gives 996, and 1770 * 768 / 1024 = 1327.5 gives 1328 by rounding to even. The
    // portrait screen stays at 1328 and gets a shorter viewport instead.
    const Case cases[] = {
        {2400, 1080, "1.25", "Largo", 990, 4.95f, {0.02f, 0, 0.96f, 1}},
        {2160, 1080, "1.125", "Largo", 990, 4.95f, {0, 0, 1, 1}},
        {1920, 1080, "1", "Ancho", 996, 4.98f, {0, 0, 1, 1}},
        {1280, 800, "0.90000004", "Ancho", 1106, 5.53f, {0, 0, 1, 1}},
        {1024, 768, "0.75", "Ancho", 1328, 6.64f, {0, 0, 1, 1}},
        {1080, 1920, "0.31640625", "Ancho", 1328, 6.64f, {0, 0.2168f, 1, 0.5664f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CameraWorld w(c.w, c.h);
        auto* fit = w.camera->gameObject().addComponent<FixedCameraRatio>();
        // Opened after the component is added, so both messages must come from the first frame.
        // The count is a fatal check because the entries are indexed next.
        engine::LogCapture log;
        w.frames(1);
        ASSERT_EQ(log.entries().size(), 2u);
        EXPECT_EQ(log.entries()[0].message, c.ratio);
        EXPECT_EQ(log.entries()[1].message, c.kind);
        EXPECT_EQ(fit->height, c.height);
        EXPECT_FLOAT_EQ(w.camera->orthographicSize, c.size);
        expectRect(w.camera->rect(), c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height);
        // The component remembers the size it last fitted; comparing against it is how later
        // frames know that nothing changed.
        EXPECT_EQ(fit->ScreenSizeX, c.w);
        EXPECT_EQ(fit->ScreenSizeY, c.h);

        // Nothing more while the size stays; a changed field waits for a change of size.
        log.clear();
        fit->targetWidth = 1280;
        // No case fits to a size of 1, so a refit in either of the next frames would show by
        // overwriting it.
        w.camera->orthographicSize = 1.0f;
        w.frames(2);
        EXPECT_TRUE(log.entries().empty());
        EXPECT_EQ(w.camera->orthographicSize, 1.0f);
    }
}

// Called as an editor-wired event calls it: through the registry, with [width, seconds].
void callSetTargetWidth(engine::Component& camera, const char* type, glm::vec2 widthAndTime) {
    // The lookup is by registered name, so a CameraWorld must have been made first to register the
    // types. The fatal checks leave only this helper, not the calling test. The argument is passed
    // by address and lives until the call returns.
    const engine::TypeInfo* t = engine::TypeRegistry::instance().find(type);
    ASSERT_NE(t, nullptr);
    const engine::MethodInfo* m = t->method("setTargetWidth");
    ASSERT_NE(m, nullptr) << type << ".setTargetWidth is not callable from a scene";
    ASSERT_TRUE(m->hasArgument);
    EXPECT_EQ(m->argumentKind, engine::FieldKind::Vec2);
    const engine::Value argument(widthAndTime);
    m->call(camera, &argument);
}

TEST(WidthCamerasTest, SetTargetWidthTweensTheWidthInWholeDesignPixels) {
    CameraWorld w(1920, 1080);
    auto* scale = w.camera->gameObject().addComponent<ScaleWidthCamera>();
    w.frames(1);
    EXPECT_EQ(scale->height, 360);
    // The tween runs from 640 to 1280 over two seconds. After 60 frames of 1/60 s it is half-way
    // in time, and only bounds are checked so that the easing curve does not matter. The 65
    // further frames pass the end by five, giving 1280 * 1080 / 1920 = 720.
    callSetTargetWidth(*scale, "ScaleWidthCamera", {1280.0f, 2.0f});
    w.frames(60);
    EXPECT_GT(scale->targetWidth, 640);
    EXPECT_LT(scale->targetWidth, 1280);
    EXPECT_GT(scale->height, 360);
    w.frames(65);
    EXPECT_EQ(scale->targetWidth, 1280);
    EXPECT_EQ(scale->height, 720);
    EXPECT_FLOAT_EQ(w.camera->orthographicSize, 3.6f);

    CameraWorld f(1920, 1080);
    auto* fixed = f.camera->gameObject().addComponent<FixedCameraRatio>();
    f.frames(1);
    // Half a second is 30 frames, so 40 finish the tween. Unlike ScaleWidthCamera, this one
    // changes targetWidth without refitting; the new width shows only after the resize, as 1280 *
    // 720 / 1280 = 720.
    callSetTargetWidth(*fixed, "FixedCameraRatio", {1280.0f, 0.5f});
    f.frames(40);
    EXPECT_EQ(fixed->targetWidth, 1280);
    EXPECT_EQ(fixed->height, 996) << "the view waits for a change of screen size";
    engine::Screen::setSize(1280, 720);
    f.frames(1);
    EXPECT_EQ(fixed->height, 720);

    // A width that is no number of pixels, or a time that is no time, is refused with a message.
    for (glm::vec2 bad : {glm::vec2(0.0f, 1.0f), glm::vec2(-5.0f, 1.0f), glm::vec2(3.0e9f, 1.0f),
                          glm::vec2(std::nanf(""), 1.0f), glm::vec2(800.0f, -1.0f)}) {
        // 3.0e9 lies beyond the largest int, and NaN fails every ordered comparison, so a plain
        // test for zero or less would let it through. The two frames would reveal a tween that had
        // started despite the message.
        engine::LogCapture log;
        callSetTargetWidth(*fixed, "FixedCameraRatio", bad);
        f.frames(2);
        EXPECT_EQ(fixed->targetWidth, 1280);
        EXPECT_EQ(log.entries().size(), 1u);
    }
}

TEST(WidthCamerasTest, CameraResolutionBoxesTo16By9AndPaintsTheBarsBlack) {
    struct Case {
        int w, h;
        engine::Rect viewport;
    };
    // The fit keeps the longer fraction at 1 and centres the other: 1024 pixels across need 1024 *
    // 9 / 16 = 576 of the 768 rows, which is 0.75 with 0.125 on either side.
    for (const Case& c : {Case{1024, 768, {0, 0.125f, 1, 0.75f}}, Case{2400, 1080, {0.1f, 0, 0.8f, 1}},
                          Case{1920, 1080, {0, 0, 1, 1}}}) {
        CameraWorld w(c.w, c.h);
        w.camera->gameObject().addComponent<CameraResolution>();
        w.frames(1);
        expectRect(w.camera->rect(), c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height);
    }

    // Drawn: a red camera below covers the whole screen; the fitted camera's hook clears
    // everything to black before it draws its own blue viewport.
    CameraWorld w(64, 48);
    // The display has the same 64x48 size as the screen. The view takes 48 * 0.75 = 36 rows, from
    // 6 up to 42, so rows 2 and 45 lie in the bars and row 24 in the view.
    auto* render = w.world.addSystem<engine::RenderSystem>(engine::HeadlessDisplay::create(64, 48));
    w.camera->backgroundColor = {0, 0, 1, 1};
    // Drawn after the red camera, so the hook's clear has to wipe red pixels. If it did not run,
    // the bars would stay red.
    w.camera->depth = 1;
    auto* resolution = w.camera->gameObject().addComponent<CameraResolution>();
    engine::GameObject* under = w.world.createObject("Under");
    auto* red = under->addComponent<engine::Camera>();
    red->backgroundColor = {1, 0, 0, 1};
    w.frames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(32, 2), (engine::Rgba8{0, 0, 0, 255})) << "bottom bar";
    EXPECT_EQ(shot.pixel(32, 45), (engine::Rgba8{0, 0, 0, 255})) << "top bar";
    EXPECT_EQ(shot.pixel(32, 24), (engine::Rgba8{0, 0, 255, 255})) << "the view";
    // Disabling the component removes its hook but leaves the fitted viewport on the camera: the
    // bar shows the red from below, not blue.
    resolution->setEnabled(false);
    w.frames(1);
    EXPECT_EQ(render->readPixels().pixel(32, 2), (engine::Rgba8{255, 0, 0, 255})) << "no hook while disabled";
}

} // namespace
