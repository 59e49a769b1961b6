// The letterbox camera: the fitted viewport for each screen shape, the bar camera's life,
// and the pixel properties with their single-precision truncation.
#include <climits>

#include <gtest/gtest.h>

#include "camera_world.h"
#include "engine/core/log.h"
#include "src/camera/camera_ratio.h"

namespace {

using camtest::CameraWorld;
using camtest::expectRect;

// Finds the bar camera's object by name, so it also sees one that CameraRatio::backgroundCam no
// longer refers to. Null means the world has none. The count is a non-fatal check: with duplicates
// the test fails but still gets the last one found.
engine::GameObject* barsObject(engine::World& world) {
    int found = 0;
    engine::GameObject* last = nullptr;
    for (engine::GameObject* o : world.objects())
        if (o->name() == "BackgroundCam") ++found, last = o;
    EXPECT_LE(found, 1) << "at most one bar camera";
    return last;
}

// One screen size, the viewport expected on it as fractions of the screen, and whether a bar
// camera must exist afterwards.
struct FitCase {
    int w, h;
    engine::Rect viewport;
    bool bars;
};

TEST(CameraRatioTest, FitsEveryScreenShapeTo16By9) {
    // The viewport is the quotient of the two ratios, centred. 1024x768 is 1.3333 wide per high;
    // 1.3333 / 1.7778 gives a height of 0.75, leaving (1 - 0.75) / 2 = 0.125 below. 2400x1080 is
    // 2.2222, so the width is 1.7778 / 2.2222 = 0.8 with 0.1 beside it. Ratios that agree when cut
    // to two decimals count as equal, so 1770x1000 and 1779x1000 fill the screen while 1769x1000
    // gets thin bars.
    const FitCase cases[] = {
        {1920, 1080, {0, 0, 1, 1}, false},          {1280, 720, {0, 0, 1, 1}, false},
        {1600, 900, {0, 0, 1, 1}, false},           {1770, 1000, {0, 0, 1, 1}, false}, // 1.77 cut
        {1779, 1000, {0, 0, 1, 1}, false},          {1769, 1000, {0, 0.0024688f, 1, 0.9950625f}, true}, // 1.76
        {2340, 1080, {0.0897f, 0, 0.8205f, 1}, true}, {2400, 1080, {0.1f, 0, 0.8f, 1}, true},
        {1024, 768, {0, 0.125f, 1, 0.75f}, true},   {2560, 1600, {0, 0.05f, 1, 0.9f}, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The screen size has to be in place before the component is added, since the fit runs
        // during addComponent and no frame is stepped here.
        CameraWorld w(c.w, c.h);
        w.camera->gameObject().addComponent<CameraRatio>();
        EXPECT_EQ(CameraRatio::cam.get(), w.camera);
        expectRect(w.camera->rect(), c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height, 1e-4f);
        engine::GameObject* bars = barsObject(w.world);
        // A fatal check, as a missing bar camera would be dereferenced below. Cases without bars
        // have nothing more to look at.
        ASSERT_EQ(bars != nullptr, c.bars);
        if (!bars) continue;
        auto* cam = bars->getComponent<engine::Camera>();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(CameraRatio::backgroundCam.get(), cam);
        // INT_MIN is a power of two, so the float holds it exactly. At that depth the bar camera
        // draws before the others, and with an empty culling mask it only clears the full screen
        // to black.
        EXPECT_EQ(cam->depth, static_cast<float>(INT_MIN));
        EXPECT_EQ(cam->cullingMask, 0);
        EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::SolidColor);
        EXPECT_EQ(cam->backgroundColor, (engine::Color{0, 0, 0, 1}));
        expectRect(cam->rect(), 0, 0, 1, 1);
    }
}

// Ratios a scene file may not give (it is refused) but code may set: every fit is a
// viewport inside the screen, with no float-to-int conversion that overflows.
TEST(CameraRatioTest, RatiosBeyondTheLimitsSetInCodeStillFitInsideTheScreen) {
    // Zero is a degenerate divisor, 1e9 fits an int but a hundred times it does not, and 3.4e38 is
    // so near the largest float that scaling it up gives infinity.
    for (float ratio : {0.0f, 1e9f, 3.4e38f}) {
        SCOPED_TRACE(ratio);
        CameraWorld w(1920, 1080);
        w.camera->gameObject().addComponent<CameraRatio>();
        // Set after the component is added, because its creation step copies its own
        // _wantedAspectRatio over this static.
        CameraRatio::wantedAspectRatio = ratio;
        CameraRatio::SetCamera();
        const engine::Rect r = w.camera->rect();
        // Written as comparisons that must hold, so a NaN in the viewport fails too.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= 1 && r.yMax() <= 1) << r.x << " " << r.y << " " << r.width;
    }
    // The static outlives the worlds made in the loop, so 16:9 is put back for whatever runs next.
    CameraRatio::wantedAspectRatio = 1.7777778f;
}

TEST(CameraRatioTest, BarCameraIsMadeOnceAndRemovedByAFitWithoutBars) {
    CameraWorld w(2400, 1080);
    w.camera->gameObject().addComponent<CameraRatio>();
    engine::GameObject* bars = barsObject(w.world);
    ASSERT_NE(bars, nullptr);
    CameraRatio::SetCamera();
    EXPECT_EQ(barsObject(w.world), bars) << "a second wide fit keeps the one bar camera";

    // A 16:9 screen needs no bars, so this fit has to remove the camera made above. The object is
    // looked for after a frame, which leaves room for a removal that is not immediate.
    engine::Screen::setSize(1920, 1080);
    CameraRatio::SetCamera();
    w.frames(1);
    EXPECT_EQ(barsObject(w.world), nullptr);
    // The static reference outlives the object it named and must read as empty, which is what lets
    // a later fit make a new bar camera.
    EXPECT_FALSE(CameraRatio::backgroundCam);
    expectRect(w.camera->rect(), 0, 0, 1, 1);

    // Its scene gone (here: the object destroyed), the next fit with bars makes a new one.
    engine::Screen::setSize(1024, 768);
    CameraRatio::SetCamera();
    ASSERT_NE(barsObject(w.world), nullptr);
    w.world.destroy(barsObject(w.world));
    w.frames(1);
    EXPECT_FALSE(CameraRatio::backgroundCam);
    CameraRatio::SetCamera();
    EXPECT_NE(barsObject(w.world), nullptr);
}

// On 1024x768 the view is 768 * 0.75 = 576 pixels high and starts at 768 * 0.125 = 96.
TEST(CameraRatioTest, PixelPropertiesTruncateSinglePrecisionProducts) {
    CameraWorld w(1024, 768);
    w.camera->gameObject().addComponent<CameraRatio>();
    EXPECT_EQ(CameraRatio::xOffset(), 0);
    EXPECT_EQ(CameraRatio::yOffset(), 96);
    EXPECT_EQ(CameraRatio::screenWidth(), 1024);
    EXPECT_EQ(CameraRatio::screenHeight(), 576);
    expectRect(CameraRatio::screenRect(), 0, 96, 1024, 576);
    // The offset is subtracted and z passes through: 100 - 96 = 4. A point in the lower bar comes
    // out negative, 20 - 96 = -76.
    EXPECT_EQ(CameraRatio::mousePositionOf({500, 100, 7}), glm::vec3(500, 4, 7));
    EXPECT_EQ(CameraRatio::mousePositionOf({500, 20, 0}).y, -76.0f) << "not clamped in the bar";
    // The GUI variant keeps screen coordinates and clamps them to the view instead: 50 rises to
    // 96, 700 drops to 96 + 576 = 672, and x = -3 becomes 0.
    EXPECT_EQ(CameraRatio::guiMousePositionOf({500, 50}).y, 96.0f);
    EXPECT_EQ(CameraRatio::guiMousePositionOf({500, 700}).y, 672.0f);
    EXPECT_EQ(CameraRatio::guiMousePositionOf({-3, 300}), glm::vec2(0, 300));

    engine::Screen::setSize(2400, 1080);
    CameraRatio::SetCamera();
    // The fitted width is one float step below 0.8. Times 2400 that is about 1919.9999, which
    // truncates to 1919; rounding or double arithmetic in the fit would give 1920.
    EXPECT_EQ(w.camera->rect().width, 0.79999995f);
    EXPECT_EQ(CameraRatio::screenWidth(), 1919);
    EXPECT_EQ(CameraRatio::xOffset(), 240);
    EXPECT_EQ(CameraRatio::screenHeight(), 1080);
    EXPECT_EQ(CameraRatio::mousePositionOf({100, 10, 0}).x, -140.0f);
}

TEST(CameraRatioTest, WithoutAnyCameraItLogsAndKeepsTheEarlierFit) {
    CameraWorld w(1920, 1080);
    w.camera->gameObject().setActive(false); // fields are set before the creation step
    w.camera->gameObject().addComponent<CameraRatio>()->_wantedAspectRatio = 2.0f;
    w.camera->gameObject().setActive(true);
    EXPECT_EQ(CameraRatio::wantedAspectRatio, 2.0f);
    w.camera->gameObject().setTag("Untagged"); // no main camera any more
    engine::LogCapture log;
    engine::GameObject* lonely = w.world.createObject("Lonely");
    lonely->setActive(false);
    // This object has no camera and none is tagged as main, so its creation step fails before it
    // copies 1.5. The statics keep the ratio and camera of the first fit.
    lonely->addComponent<CameraRatio>()->_wantedAspectRatio = 1.5f;
    lonely->setActive(true);
    EXPECT_EQ(log.errors("No camera available"), 1u);
    EXPECT_EQ(CameraRatio::wantedAspectRatio, 2.0f) << "not copied after the failure";
    EXPECT_EQ(CameraRatio::cam.get(), w.camera);
}

// CameraRatio::cam is one static shared by both components, so a refit through it alone would
// reach a single camera. Both viewports are checked for that reason.
TEST(CameraRatioTest, RefitOnScreenChangeFitsEachLetterboxedCameraAgainWhenTheScreenTurns) {
    CameraWorld w(1920, 1080);
    engine::GameObject* second = w.world.createObject("Band Camera");
    second->addComponent<engine::Camera>()->depth = 1;
    for (engine::GameObject* o : {&w.camera->gameObject(), second}) {
        o->addComponent<CameraRatio>();
        o->addComponent<RefitOnScreenChange>();
    }
    w.frames(1);
    expectRect(w.camera->rect(), 0, 0, 1, 1);
    EXPECT_EQ(barsObject(w.world), nullptr);
    engine::Screen::setSize(1024, 768);
    w.frames(1);
    for (engine::GameObject* o : {&w.camera->gameObject(), second})
        expectRect(o->getComponent<engine::Camera>()->rect(), 0, 0.125f, 1, 0.75f);
    EXPECT_NE(barsObject(w.world), nullptr);
    engine::Screen::setSize(1600, 900);
    // The refit itself happens inside a frame here, so a second one is stepped before the bar
    // camera is expected to be gone.
    w.frames(2);
    expectRect(w.camera->rect(), 0, 0, 1, 1);
    EXPECT_EQ(barsObject(w.world), nullptr);
}

} // namespace
