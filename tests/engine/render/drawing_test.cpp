// What ends up on the screen: sorting, viewports and clear flags, culling, transforms,
// tints, the GUI pass, the frame read back, and the cases without anything to draw.

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cstdio>
#include <fstream>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/render/gui.h"
#include "engine/render/render_context.h"
#include "render_fixture.h"
#include "engine/render/raster_clock.h"

namespace {

using engine::Rgba8;
using tbtest::RenderFixture;
using tbtest::rgb;
using tbtest::solidSprite;

// Opaque colours for exact comparison; blended results are compared with a tolerance instead, as
// rounding may shift them.
const Rgba8 red = rgb(255, 0, 0), green = rgb(0, 255, 0), blue = rgb(0, 0, 255), black = rgb(0, 0, 0);

// Screen 200 x 100, camera size 5: 10 pixels per world unit, world (0, 0) at pixel (100, 50).

TEST_F(RenderFixture, SpriteCoversItsWorldRectangle) {
    // The probes below keep at least a pixel away from the sprite's edges, inside at 96 and 104,
    // outside at 93 and 107, so the test does not depend on how an edge pixel is rounded.
    addCamera();
    addSprite(solidSprite(255, 0, 0, 100)); // 1 x 1 unit: pixels 95..105, 45..55
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.width, W);
    EXPECT_EQ(shot.height, H);
    EXPECT_EQ(shot.pixel(100, 50), red);
    EXPECT_EQ(shot.pixel(96, 46), red);
    EXPECT_EQ(shot.pixel(104, 54), red);
    EXPECT_EQ(shot.pixel(93, 50), black);
    EXPECT_EQ(shot.pixel(107, 50), black);
    EXPECT_EQ(shot.pixel(100, 57), black);
}

// At 20 pixels per unit the 2 x 1 sprite becomes 20 wide and 40 high on the screen: 90 to 110
// across, 30 to 70 up. The blue one sits 1.6 units to the view's right, which is 32 pixels down,
// so its centre is at 50 - 32 = 18.
TEST_F(RenderFixture, ATurnedCameraDrawsTheViewAQuarterTurnRound) {
    engine::Camera* cam = addCamera();
    cam->quarterTurn = true; // 20 pixels per unit: the view's 10 units of height span 200 pixels
    // The view's width runs along the screen's 100 pixels and its height along the 200, hence 100
    // / 200.
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 20.0f);
    addSprite(solidSprite(255, 0, 0, 100), {0, 0, 0})->transform().setLocalScale({2, 1, 1}); // 2 x 1 units
    addSprite(solidSprite(0, 0, 255, 50), {1.6f, 0, -1});                                   // its right end
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    // Wide in the view, tall on the screen; the view's right runs down the screen.
    EXPECT_EQ(shot.pixel(100, 68), red);
    EXPECT_EQ(shot.pixel(100, 32), red);
    EXPECT_EQ(shot.pixel(100, 75), black);
    EXPECT_EQ(shot.pixel(112, 50), black);
    EXPECT_EQ(shot.pixel(100, 18), blue);
}

TEST_F(RenderFixture, PixelOriginIsBottomLeft) {
    addCamera();
    addSprite(solidSprite(0, 255, 0, 100), {-9, -4, 0}); // near the bottom-left corner
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(10, 10), green);
    // Row 89 is where row 10 would be if the picture were read upside down.
    EXPECT_EQ(shot.pixel(10, 89), black);
    // The raw rows run from the top: the bottom-left pixel is in the last row.
    const std::size_t lastRow = static_cast<std::size_t>(H - 10 - 1) * W * 4 + 10 * 4;
    // Row 10 from the bottom is row 89 from the top, so the pixel starts at byte 89 * 200 * 4 + 40
    // = 71240; one further is its green value.
    EXPECT_EQ(shot.rgba[lastRow + 1], 255);
}

// Red is created before green in each case, so redOnTop = false is also what a complete tie must
// give: the later sprite covers the earlier.
struct SortCase {
    const char* name;
    // Two overlapping sprites at the centre: red first, then green.
    const char* redLayer;
    int redOrder;
    float redZ;
    const char* greenLayer;
    int greenOrder;
    float greenZ;
    bool redOnTop;
};

// Lets GoogleTest name the failing case rather than dump its bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class Sorting : public RenderFixture, public ::testing::WithParamInterface<SortCase> {};

TEST_P(Sorting, DecidesWhichSpriteIsOnTop) {
    const SortCase& c = GetParam();
    // The list runs from back to front: a sprite in a later layer covers those in earlier ones,
    // whatever their orders.
    engine::SortingLayers::set({"Back", "Default", "Front"});
    addCamera();
    addSprite(solidSprite(255, 0, 0), {0, 0, c.redZ}, c.redLayer, c.redOrder);
    addSprite(solidSprite(0, 255, 0), {0, 0, c.greenZ}, c.greenLayer, c.greenOrder);
    EXPECT_EQ(pixelAfterFrame(100, 50), c.redOnTop ? red : green);
}

// The keys apply in turn: layer, order in the layer, distance, creation. In the first case order
// -5 beats 100 because its layer comes later. The camera looks along +z, so z = -1 is nearer than
// 0 and wins. The unknown layer wins by its order 1 against 0, as if both sprites were in Default.
INSTANTIATE_TEST_SUITE_P(
    Order, Sorting,
    ::testing::Values(SortCase{"LaterLayerWinsOverHigherOrder", "Front", -5, 0, "Back", 100, 0, true},
                      SortCase{"LayerOrderFollowsTheList", "Back", 0, 0, "Default", 0, 0, false},
                      SortCase{"HigherOrderInLayerWins", "Default", 3, 0, "Default", 2, 0, true},
                      SortCase{"NearerToTheCameraWinsOnEqualOrder", "Default", 0, -1, "Default", 0, 0, true},
                      SortCase{"FurtherLosesOnEqualOrder", "Default", 0, 2, "Default", 0, 0, false},
                      SortCase{"LaterCreatedWinsOnFullTie", "Default", 0, 0, "Default", 0, 0, false},
                      SortCase{"UnknownLayerDrawsInDefault", "Nowhere", 1, 0, "Default", 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two sprites over three frames meet the unknown name again and again; the message belongs to the
// name, not to the sprite or the frame.
TEST_F(RenderFixture, UnknownSortingLayerIsLoggedOnce) {
    engine::LogCapture log;
    addCamera();
    addSprite(solidSprite(255, 0, 0), {}, "Missing");
    addSprite(solidSprite(255, 0, 0), {}, "Missing");
    world.stepFrames(3);
    EXPECT_EQ(log.errors("Missing"), 1u);
}

// The order of drawing is right (-1), left (0), overlay (5), which differs from the order of
// creation. The layers keep the sprites apart: both stand at the world's origin, and each camera's
// mask decides which of them it shows.
TEST_F(RenderFixture, CamerasDrawByDepthIntoTheirViewports) {
    // Left half: red background; right half: blue background, drawn over by a camera of
    // higher depth that covers the whole screen but clears nothing.
    engine::Camera* left = addCamera(5, {}, true, "Left");
    left->viewportSize = {0.5f, 1};
    left->backgroundColor = {1, 0, 0, 1};
    left->depth = 0;
    engine::Camera* right = addCamera(5, {}, false, "Right");
    right->viewportPosition = {0.5f, 0};
    right->viewportSize = {0.5f, 1};
    right->backgroundColor = {0, 0, 1, 1};
    right->depth = -1;
    engine::Camera* overlay = addCamera(5, {}, false, "Overlay");
    // With any clear here, the overlay, drawn last over the whole screen, would wipe out both
    // halves.
    overlay->clearFlags = engine::CameraClearFlags::Nothing;
    overlay->depth = 5;
    overlay->cullingMask = 1 << 3;

    auto* s = addSprite(solidSprite(0, 255, 0, 100), {0, 0, 0});
    s->gameObject().setLayer(3);
    auto* onlyLeft = addSprite(solidSprite(255, 255, 0, 100), {0, 0, 0});
    onlyLeft->gameObject().setLayer(1);
    left->cullingMask = 1 << 1;
    // An empty mask leaves this camera with nothing but its background.
    right->cullingMask = 0;

    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(20, 50), red);
    EXPECT_EQ(shot.pixel(180, 50), blue);
    // The left camera (size 5, viewport 100 x 100: 10 px per unit) shows its yellow sprite
    // at its centre (50, 50), and the overlay draws the green one at the screen centre.
    EXPECT_EQ(shot.pixel(50, 50), rgb(255, 255, 0));
    EXPECT_EQ(shot.pixel(100, 50), green);
    EXPECT_EQ(shot.pixel(150, 60), blue);
}

// The red background is set from the start, so the first probe shows that DepthOnly ignores the
// colour; switching the flag alone then brings it out.
TEST_F(RenderFixture, DepthOnlyCameraKeepsWhatIsBelow) {
    engine::Camera* below = addCamera();
    below->backgroundColor = {0, 0, 1, 1};
    engine::Camera* above = addCamera(5, {}, false);
    above->depth = 1;
    above->clearFlags = engine::CameraClearFlags::DepthOnly;
    above->backgroundColor = {1, 0, 0, 1};
    EXPECT_EQ(pixelAfterFrame(10, 10), blue);
    above->clearFlags = engine::CameraClearFlags::SolidColor;
    EXPECT_EQ(pixelAfterFrame(10, 10), red);
}

// Paints the whole screen before its camera draws, as a bar-painting fit would.
class ScreenPainter : public engine::Behaviour {
public:
    // Counted so the test can tell one call per frame from a call too many or none.
    int calls = 0;
    void awake() override {
        // The camera has to be on the object before this component is, because the lookup's result
        // is used straight away.
        getComponent<engine::Camera>()->beforeRender += engine::Callback<engine::Camera&>(this, &ScreenPainter::paint);
    }
    void paint(engine::Camera&) {
        ++calls;
        // Clears the whole target, not just the viewport of the camera that is about to draw.
        gameObject().world().service<engine::RenderSystem>().clearTarget({0, 1, 0, 1});
    }
};

// The viewport covers columns 50 to 150. The paint must survive at column 10 and be covered at
// column 100, which holds only if the hook runs before the camera's clear and that clear keeps to
// its viewport.
TEST_F(RenderFixture, BeforeRenderHookRunsEveryFrameBeforeTheCameraClears) {
    engine::Camera* cam = addCamera();
    cam->setRect({0.25f, 0, 0.5f, 1});
    cam->backgroundColor = {0, 0, 1, 1};
    auto* painter = cam->gameObject().addComponent<ScreenPainter>();
    world.stepFrames(2);
    EXPECT_EQ(painter->calls, 2);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(10, 50), green) << "outside the viewport: the hook's paint";
    EXPECT_EQ(shot.pixel(100, 50), blue) << "inside: the camera's own clear";
}

// A camera covering everything can clear the frame by itself. Once its viewport shrinks to columns
// 50 to 150, the rest needs a clear of its own; otherwise column 10 would still show the red of
// the frame before.
TEST_F(RenderFixture, TheFrameIsClearedOnceEvenWhenTheCameraStopsCoveringIt) {
    engine::Camera* cam = addCamera();
    cam->backgroundColor = {1, 0, 0, 1};
    EXPECT_EQ(pixelAfterFrame(10, 50), red) << "a background over the whole target is the frame's clear";
    cam->setRect({0.25f, 0, 0.5f, 1});
    EXPECT_EQ(pixelAfterFrame(10, 50), black) << "outside a smaller viewport: cleared, not last frame's";
    EXPECT_EQ(render->readPixels().pixel(100, 50), red);
}

// Opacity belongs to the texture, but whether drawing may skip blending depends on the tint as
// well. All three combinations are drawn over blue: a see-through picture, an opaque one, and an
// opaque one with a see-through tint.
TEST_F(RenderFixture, OpaquePicturesReplaceWhatIsUnderAndSeeThroughOnesBlend) {
    const std::uint8_t halfRed[] = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
    EXPECT_TRUE(engine::Texture::solid(4, 4, 10, 20, 30)->opaque());
    EXPECT_FALSE(engine::Texture::fromPixels(2, 2, halfRed)->opaque());
    // One step below full alpha is enough to need blending.
    EXPECT_FALSE(engine::Texture::solid(4, 4, 10, 20, 30, 254)->opaque());

    engine::Camera* cam = addCamera();
    cam->backgroundColor = {0, 0, 1, 1};
    // Two texels at 2 pixels per unit make one unit, ten pixels on the screen. Alpha 128 over blue
    // leaves 255 * 128 / 255 = 128 red and 127 blue.
    auto* s = addSprite(engine::Sprite::create(engine::Texture::fromPixels(2, 2, halfRed), {}, {0.5f, 0.5f}, 2.0f));
    Rgba8 p = pixelAfterFrame(100, 50);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 127, 2);
    s->setSprite(solidSprite(255, 0, 0));
    EXPECT_EQ(pixelAfterFrame(100, 50), red);
    s->setColor({1, 1, 1, 0.5f});
    p = pixelAfterFrame(100, 50);
    EXPECT_NEAR(p.r, 128, 2) << "an opaque picture under a see-through tint still blends";
    EXPECT_NEAR(p.b, 127, 2);
}

// Scale applies before rotation: 40 x 10 pixels, turned to 10 x 40, so rows 32 and 68 are inside
// and column 118 is not. Had the rotation come first, the sprite would be wide instead of high.
TEST_F(RenderFixture, RotationScaleAndTintFollowTheTransform) {
    addCamera();
    auto* s = addSprite(solidSprite(255, 255, 255, 100)); // 1 x 1 unit
    s->transform().setLocalScale({4, 1, 1});                // 4 wide, 1 high
    s->transform().setEulerAngles({0, 0, 90});              // now 1 wide, 4 high
    s->setColor({0, 1, 0, 1});
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(100, 50 + 18), green);
    EXPECT_EQ(shot.pixel(100, 50 - 18), green);
    EXPECT_EQ(shot.pixel(100 + 18, 50), black);

    s->setColor({1, 0, 0, 0.5f});
    // Half of 255 red over the black background; the tint multiplies the white picture, so no
    // green may be left.
    Rgba8 half = pixelAfterFrame(100, 50);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.g, 0);

    // With the turn undone the sprite spans columns 80 to 120 again, and mirroring about its
    // central pivot must not move it off column 118.
    s->flipX = true;
    s->transform().setEulerAngles({0, 0, 0});
    s->setColor({0, 0, 1, 1});
    EXPECT_EQ(pixelAfterFrame(100 + 18, 50), blue);
}

// Ten texels at 10 per unit, with the pivot in the corner, fill pixels 100 to 110 across and 50 to
// 60 up. A centred pivot would reach (95, 45) as well, and a wrong region would show red.
TEST_F(RenderFixture, SpriteRegionAndPivotPlaceThePicture) {
    // Left half red, right half green; the sprite is the green half with its pivot at the
    // bottom-left corner.
    std::vector<std::uint8_t> px(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Four bytes per pixel, row after row: x = 10 in the first row starts at byte 40 and
            // is the first green one.
            std::uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = x < 10 ? 255 : 0;
            p[1] = x < 10 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    auto tex = engine::Texture::fromPixels(20, 10, px.data());
    addCamera();
    addSprite(engine::Sprite::create(tex, {10, 0, 10, 10}, {0, 0}, 10)); // 1 x 1 unit above-right of the origin
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(105, 55), green);
    EXPECT_EQ(shot.pixel(95, 45), black);
}

// Each switch is undone before the next is tried, and red is seen again before the destruction, so
// black at the end can only come from the destroyed object.
TEST_F(RenderFixture, DisabledOrInactiveRenderersAreNotDrawn) {
    addCamera();
    auto* s = addSprite(solidSprite(255, 0, 0));
    s->setEnabled(false);
    EXPECT_EQ(pixelAfterFrame(100, 50), black);
    s->setEnabled(true);
    s->gameObject().setActive(false);
    EXPECT_EQ(pixelAfterFrame(100, 50), black);
    s->gameObject().setActive(true);
    EXPECT_EQ(pixelAfterFrame(100, 50), red);
    world.destroy(&s->gameObject());
    EXPECT_EQ(pixelAfterFrame(100, 50), black);
}

// The texture measures 1 x 0.5 units at the default scale, and doubled 2 x 1. From the pivot (1,
// 2) that reaches (3, 3). After a quarter turn the width points up and the height to the left: x
// from 0 to 1, y from 2 to 4.
TEST_F(RenderFixture, WorldBoundsCoverTheTransformedSprite) {
    auto* s = addSprite(engine::Sprite::create(engine::Texture::solid(100, 50, 1, 1, 1), {}, {0, 0}), {1, 2, 0});
    s->transform().setLocalScale({2, 2, 1});
    engine::Bounds b = s->worldBounds();
    EXPECT_NEAR(b.min().x, 1, 1e-5);
    EXPECT_NEAR(b.min().y, 2, 1e-5);
    EXPECT_NEAR(b.max().x, 3, 1e-5);
    EXPECT_NEAR(b.max().y, 3, 1e-5);
    s->transform().setEulerAngles({0, 0, 90}); // pivot at the bottom-left: turns to the left
    b = s->worldBounds();
    EXPECT_NEAR(b.min().x, 0, 1e-5);
    EXPECT_NEAR(b.max().x, 1, 1e-5);
    EXPECT_NEAR(b.max().y, 4, 1e-5);
    s->setSprite(nullptr);
    // Without a sprite the bounds shrink to a point at the object's position rather than at the
    // world's origin.
    b = s->worldBounds();
    EXPECT_EQ(b.size(), glm::vec3(0));
    EXPECT_NEAR(b.center.x, 1, 1e-5);
}

// GUI pass ----------------------------------------------------------------------------------

class GuiDrawer : public engine::Behaviour {
public:
    // One call to make in the GUI pass; the rectangle is in screen pixels from the bottom left.
    struct Draw {
        engine::Rect rect;
        engine::Color color;
        int depth;
    };
    // Replayed on each GUI pass, so a test can alter an entry between frames and see the effect in
    // the next one.
    std::vector<Draw> draws;
    // White, so that the tint passed along is exactly the colour that appears.
    std::shared_ptr<engine::Texture> texture = engine::Texture::solid(4, 4, 255, 255, 255);
    void onGUI() override {
        for (auto& d : draws) engine::Gui::drawTexture(d.rect, texture, d.color, d.depth);
    }
};

// Depth outranks the order of the calls: red at -10 is asked for first and still ends up over
// green at 0. At equal depth the later call covers the earlier, so cyan hides yellow in the
// corner.
TEST_F(RenderFixture, GuiPassDrawsLowerDepthOnTopAfterTheCameras) {
    addCamera();
    addSprite(solidSprite(0, 0, 255, 200)); // 2 x 2 units in the middle
    auto* gui = world.createObject("Gui")->addComponent<GuiDrawer>();
    gui->draws = {{{90, 40, 20, 20}, {1, 0, 0, 1}, -10},  // on top, although called first
                  {{80, 30, 40, 40}, {0, 1, 0, 1}, 0},    // below the red, over the sprite
                  {{0, 0, 10, 10}, {1, 1, 0, 1}, 3},      // equal depths: call order
                  {{0, 0, 10, 10}, {0, 1, 1, 1}, 3}};
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.pixel(100, 50), red);
    EXPECT_EQ(shot.pixel(85, 35), green);
    EXPECT_EQ(shot.pixel(5, 5), rgb(0, 255, 255));
    EXPECT_EQ(shot.pixel(150, 50), black);
}

TEST_F(RenderFixture, GuiCurtainBlendsWithItsAlphaAndDrawsWithoutCamera) {
    auto* gui = world.createObject("Gui")->addComponent<GuiDrawer>();
    // The curtain needs no camera: the frame is black beneath it, and white at half alpha gives
    // about 128.
    gui->draws = {{{0, 0, float(W), float(H)}, {1, 1, 1, 0.5f}, -1000}};
    engine::LogCapture log;
    Rgba8 p = pixelAfterFrame(10, 90);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 128, 2);
    gui->draws[0].color.a = 1;
    // The bottom right corner pixel, to show that the rectangle reaches the very edge.
    EXPECT_EQ(pixelAfterFrame(199, 0), rgb(255, 255, 255));
}

// The complaint waits until there is something that could have been drawn: two empty frames stay
// quiet, and three frames with a sprite produce a single message.
TEST_F(RenderFixture, NoCameraClearsToBlackAndLogsOnce) {
    engine::LogCapture log;
    world.stepFrames(2);
    EXPECT_EQ(log.errors(), 0u) << "an empty world (before its first scene) misses nothing";
    addSprite(solidSprite(255, 0, 0));
    world.stepFrames(3);
    EXPECT_EQ(render->readPixels().pixel(100, 50), black);
    EXPECT_EQ(log.errors("no enabled camera"), 1u);
}

TEST(RenderWithoutDisplay, NullDisplayDrawsNothingAndReadsEmpty) {
    engine::LogCapture log;
    engine::World world;
    engine::addDefaultServices(world);
    // A render system given no display must get through frames as usual; reading returns an empty
    // picture and saving returns false.
    auto* render = world.addSystem<engine::RenderSystem>(nullptr);
    world.createObject("Cam")->addComponent<engine::Camera>();
    world.stepFrames(2);
    EXPECT_TRUE(render->readPixels().empty());
    EXPECT_FALSE(render->saveScreenshot(std::filesystem::temp_directory_path() / "tb_never.png"));
    // At least one, since reading and saving may each complain.
    EXPECT_GE(log.errors(), 1u);
}

// This world has no render system at all. The free functions look for one themselves, so they must
// cope with finding none.
TEST(RenderWithoutDisplay, GuiAndCaptureWithoutRenderSystemDoNothing) {
    engine::World world;
    engine::LogCapture log;
    engine::Gui::drawTexture({0, 0, 1, 1}, engine::Texture::solid(1, 1, 0, 0, 0), engine::Color::white(), 0);
    EXPECT_TRUE(engine::readPixels().empty());
    EXPECT_FALSE(engine::saveScreenshot("unused.png"));
}

// Capture -------------------------------------------------------------------------------------

// A sprite that counts the times it is asked to place itself.
class CountedSprite : public engine::SpriteRenderer {
public:
    // Counts the call and then draws as usual, so the pictures compared below are those of an
    // ordinary sprite.
    void draw(engine::RenderContext& context) override {
        ++draws;
        SpriteRenderer::draw(context);
    }
    int draws = 0;
};

// One frame is drawn normally and kept for comparison. In the asked-only mode, frames still run
// and are counted, but sprites are not placed and pixels are not made until askToDraw(), which
// holds for the next frame only.
TEST_F(RenderFixture, DrawOnlyWhenAskedRasterisesJustTheAskedFramesAndTheyLookTheSame) {
    engine::LogCapture log;
    addCamera();
    auto* sprite = world.createObject("Sprite")->addComponent<CountedSprite>();
    sprite->transform().setPosition({-5, 0, 0});
    sprite->setSprite(solidSprite(255, 0, 0));
    world.stepFrames(1);
    const engine::Screenshot always = render->readPixels();
    ASSERT_EQ(always.pixel(50, 50), rgb(255, 0, 0));

    render->setDrawOnlyWhenAsked(true);
    // The first frame has already raised these counters, so the checks compare with the values
    // from here on.
    const auto rasterised = render->framesRasterised(), drawn = render->framesDrawn();
    const int draws = sprite->draws;
    world.stepFrames(3);
    EXPECT_EQ(render->framesDrawn(), drawn + 3) << "the frames are still counted";
    EXPECT_EQ(render->framesRasterised(), rasterised) << "no pixels for frames nobody asked for";
    EXPECT_EQ(sprite->draws, draws) << "nothing is placed for frames nobody asked for";
    EXPECT_EQ(engine::RasterClock::seconds(), 0.0);
    EXPECT_TRUE(render->readPixels().empty());
    // The second read is there for the log: together the two reads may produce one message.
    EXPECT_TRUE(render->readPixels().empty());
    EXPECT_EQ(log.errors("was not rasterised"), 1u) << "a read of a frame that was not drawn says so, once";

    render->askToDraw();
    world.stepFrames(1);
    EXPECT_EQ(render->framesRasterised(), rasterised + 1);
    EXPECT_EQ(sprite->draws, draws + 1);
    // Every byte is compared, not a few probes, as skipping frames must not alter what a drawn one
    // looks like.
    EXPECT_EQ(render->readPixels().rgba, always.rgba) << "an asked frame is the frame every-frame drawing makes";
    world.stepFrames(1);
    EXPECT_EQ(render->framesRasterised(), rasterised + 1) << "asking covers one frame";
}


TEST_F(RenderFixture, ScreenshotIsSavedAsPngOfTheLastFrame) {
    addCamera();
    addSprite(solidSprite(255, 0, 0), {-5, 0, 0});
    world.stepFrames(1);
    const auto file = std::filesystem::temp_directory_path() / "tb_render_test_shot.png";
    // A picture left by an earlier run could otherwise be read in place of a new one.
    std::filesystem::remove(file);
    ASSERT_TRUE(engine::saveScreenshot(file));

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // The decoder chooses its own pixel format; this one has red, green, blue and alpha as
    // consecutive bytes on any machine, which the offsets below rely on. The conversion makes a
    // new surface, so the loaded one can be freed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, W);
    EXPECT_EQ(rgba->h, H);
    // Sprite centre at screen (50, 50): file row H - 1 - 50 from the top.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + (H - 1 - 50) * rgba->pitch;
    // The row was found through pitch, since a surface may pad its rows beyond width * 4 bytes.
    EXPECT_EQ(row[50 * 4 + 0], 255);
    EXPECT_EQ(row[50 * 4 + 1], 0);
    EXPECT_EQ(row[100 * 4 + 0], 0);
    SDL_FreeSurface(rgba);
    std::filesystem::remove(file);

    // Missing directories are not created; saving just reports failure.
    EXPECT_FALSE(engine::saveScreenshot(std::filesystem::temp_directory_path() / "no_such_dir" / "x.png"));
}

// The screen's size changes at once, before any frame. At 60 pixels high there are 6 pixels to a
// unit, and the world's origin moves to (40, 30).
TEST_F(RenderFixture, ResizedHeadlessDisplayUpdatesTheScreenAndKeepsTextures) {
    addCamera();
    addSprite(solidSprite(255, 0, 0));
    world.stepFrames(1);
    render->display()->handleResize(80, 60);
    EXPECT_EQ(engine::Screen::width(), 80);
    EXPECT_EQ(engine::Screen::height(), 60);
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    EXPECT_EQ(shot.width, 80);
    EXPECT_EQ(shot.pixel(40, 30), red) << "the texture is uploaded again to the new renderer";
}

TEST(Clipping, QuadsAreCutToTheTargetWithTheirTextureCoordinates) {
    // The texture coordinates follow the corners in the same order as the points, so a cut edge
    // must interpolate both alike.
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    engine::ClippedPolygon out;
    {
        // Inside: unchanged.
        const glm::vec2 q[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        ASSERT_TRUE(engine::clipQuadToTarget(q, uv, 0, 0, 100, 100, out));
        ASSERT_EQ(out.count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.points[i], q[i]);
    }
    {
        // Half off the left edge: cut at x = 0, where u is one half.
        const glm::vec2 q[4] = {{-10, 10}, {10, 10}, {10, 20}, {-10, 20}};
        // The square runs from -10 to 10 and is cut at 0, which is 10 / 20 of its width.
        ASSERT_TRUE(engine::clipQuadToTarget(q, uv, 0, 0, 100, 100, out));
        ASSERT_EQ(out.count, 4);
        for (int i = 0; i < out.count; ++i) {
            EXPECT_GE(out.points[i].x, 0.0f);
            // Only the corners on the cut have u = 0.5; those on the right edge keep u = 1.
            if (out.points[i].x == 0.0f) {
                EXPECT_FLOAT_EQ(out.uv[i].x, 0.5f);
            }
        }
    }
    {
        // A turned square far larger than the target: at most eight points, all on it.
        const glm::vec2 q[4] = {{50, -1e7f}, {1e7f, 50}, {50, 1e7f}, {-1e7f, 50}};
        // Cutting a convex shape along one straight edge adds at most one corner, so four corners
        // and four edges make eight at most. With coordinates of ten million, the cut points must
        // still land within the target exactly.
        ASSERT_TRUE(engine::clipQuadToTarget(q, uv, 0, 0, 100, 100, out));
        EXPECT_LE(out.count, engine::ClippedPolygon::maxPoints);
        for (int i = 0; i < out.count; ++i) {
            EXPECT_TRUE(out.points[i].x >= 0 && out.points[i].x <= 100 && out.points[i].y >= 0 && out.points[i].y <= 100);
        }
    }
    const glm::vec2 outside[4] = {{200, 10}, {300, 10}, {300, 20}, {200, 20}};
    // Nothing left to draw is reported as false, and so is a quad with a corner that is not a
    // number, which no comparison with the target's edges would sort out.
    EXPECT_FALSE(engine::clipQuadToTarget(outside, uv, 0, 0, 100, 100, out));
    const glm::vec2 notFinite[4] = {{NAN, 10}, {30, 10}, {30, 20}, {10, 20}};
    EXPECT_FALSE(engine::clipQuadToTarget(notFinite, uv, 0, 0, 100, 100, out));
}

TEST(LargeDrawing, TurnedAndHugePicturesDrawOnlyWhatIsOnTheScreen) {
    // Pictures large on the screen and in their texture once crashed the software
    // rasteriser when turned, and pictures far larger than the screen cost their full size.
    engine::World world;
    engine::ServiceOptions services;
    services.display = engine::HeadlessDisplay::create(1280, 720);
    auto* render = engine::addDefaultServices(world, std::move(services)).render;
    auto* cam = world.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    // 720 / (2 * 3.6) = 100 pixels per unit, the same as the sprite's own scale, so at scale 1
    // each texel takes one pixel.
    cam->addComponent<engine::Camera>()->orthographicSize = 3.6f; // 100 pixels per unit
    auto texture = engine::Texture::solid(2048, 2048, 255, 0, 0);
    auto* o = world.createObject("Big");
    auto* sprite = o->addComponent<engine::SpriteRenderer>();
    sprite->setSprite(engine::Sprite::create(texture, {}, {0.5f, 0.5f}, 100.0f));
    struct Case {
        // The square is 2048 pixels wide at scale 1. Scale 0.3 gives about 614, drawn whole in the
        // middle; scale 1e6 gives about two thousand million pixels, close to the limit of a
        // 32-bit integer.
        float degrees, scale;
    } cases[] = {{20, 0.3f}, {20, 1}, {1, 1}, {45, 1000}, {0, 100000}, {30, 1e6f}, {90, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, scale " << c.scale);
        o->transform().setLocalEulerAngles({0, 0, c.degrees});
        o->transform().setLocalScale({c.scale, c.scale, 1});
        world.stepFrames(1);
        engine::Screenshot shot = render->readPixels();
        EXPECT_EQ(shot.pixel(640, 360), red);
        // From scale 1 on, the square reaches past the screen's corners at each of the angles
        // tried; the smaller one does not, so only its centre is checked.
        if (c.scale >= 1) {
            EXPECT_EQ(shot.pixel(2, 2), red) << "covers the screen";
            EXPECT_EQ(shot.pixel(1277, 717), red);
        }
    }
}

TEST_F(RenderFixture, AScreenResizedToOnePixelAndBackKeepsDrawing) {
    addCamera();
    addSprite(solidSprite(255, 0, 0, 100));
    world.stepFrames(1);
    // The shape 1 x 300 changes one side only, and the last size is the fixture's own, so the
    // usual pixel positions hold again for the final check.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 300}, std::pair{W, H}}) {
        render->display()->handleResize(w, h);
        world.stepFrames(2);
        engine::Screenshot shot = render->readPixels();
        EXPECT_EQ(shot.width, w);
        EXPECT_EQ(shot.height, h);
    }
    EXPECT_EQ(render->readPixels().pixel(100, 50), red) << "back at full size, drawn as before";
}

TEST_F(RenderFixture, PicturesThatAreMissingNotFilesCutShortOrTooLargeAreRefusedOnce) {
    namespace fs = std::filesystem;
    // The process number keeps test programs running side by side out of each other's directories.
    const fs::path root = fs::temp_directory_path() / ("tinyband-pictures-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Creates the sprites directory too. A directory bearing a picture's name exists but cannot be
    // read as one.
    fs::create_directories(root / "sprites/folder.png");
    // Roots and caches are shared by the whole program. The roots are put back at the end, and the
    // caches are emptied before and after so that no picture passes from one test to another.
    const auto previous = engine::Resources::roots();
    engine::Resources::setRoots({root});
    engine::Texture::clearCache();
    engine::Sprite::clearCache();
    // A real PNG, then the same cut short; a header that claims 100000 x 100000 pixels.
    const engine::Screenshot picture{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)};
    ASSERT_TRUE(picture.savePng(root / "sprites/whole.png"));
    std::ifstream in(root / "sprites/whole.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(root / "sprites/cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // The signature, the first chunk's length and name, and the width and height: 8 + 8 + 8 bytes.
    // The picture ends there, so its size has to be judged from the header alone.
    std::string huge = bytes.substr(0, 24);
    for (int at : {16, 20}) {
        // PNG stores numbers with the highest byte first: 0x000186A0 is 100000. Offset 16 holds
        // the width, 20 the height.
        huge[at] = 0, huge[at + 1] = 1, huge[at + 2] = static_cast<char>(0x86), huge[at + 3] = static_cast<char>(0xA0);
    }
    std::ofstream(root / "sprites/huge.png", std::ios::binary) << huge;
    // Opening a pipe for reading waits for a writer, and none comes here. The loader must see that
    // it is no regular file before opening it, or the test would hang.
    ASSERT_EQ(::mkfifo((root / "sprites/fifo.png").c_str(), 0600), 0);
    // Other kinds of picture, tiny files that claim a picture of gigabytes: never decoded.
    using namespace std::string_literals;
    // The s suffix makes a string of known length; as a plain literal the text would stop at its
    // first zero byte.
    std::ofstream(root / "sprites/gif.png", std::ios::binary)
        << "GIF89a\x20\x4e\x20\x4e\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x20\x4e\x20\x4e\x00\x02\x02\x44\x01\x00;"s;
    std::string bmp = "BM"s + std::string(8, '\0') + "\x3e\0\0\0\x28\0\0\0\x20\x4e\0\0\x20\x4e\0\0\x01\0\x08\0\x01\0\0\0"s;
    bmp.resize(1024, '\0'); // run-length coded rows of nothing
    std::ofstream(root / "sprites/bmp.png", std::ios::binary) << bmp;
    std::ofstream(root / "sprites/svg.png") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"><rect width="1" height="1"/></svg>)";
    // A sound picture loads from the same directory, so the refusals below are due to the pictures
    // and not to the root or the way names are looked up.
    EXPECT_NE(engine::Texture::load("sprites/whole"), nullptr);
    addCamera();
    // libpng's own complaints go into the one message, not to the terminal beside it.
    std::fflush(stderr);
    const fs::path stderrFile = root / "stderr.txt";
    // Keeps the terminal reachable while descriptor 2 points to a file. Until it is restored, use
    // EXPECT and not ASSERT: an early return would leave the rest of the program's error output
    // going to that file.
    const int savedStderr = ::dup(2);
    // libpng may write straight to stderr, past the engine's log, so the redirection is made at
    // the level of the descriptor.
    const int capture = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(capture, 2);
    ::close(capture);
    const std::pair<const char*, const char*> cases[] = {
        {"sprites/gone", "no texture"},
        {"sprites/cut", "cannot read texture \"sprites/cut\""},
        {"sprites/huge", "larger than the limit"},
        {"sprites/fifo", "no texture"},
        {"sprites/folder", "no texture"},
        {"sprites/gif", "not a PNG picture"},
        {"sprites/bmp", "not a PNG picture"},
        {"sprites/svg", "not a PNG picture"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        engine::LogCapture log;
        EXPECT_EQ(engine::Sprite::load(path), nullptr);
        // A failure has to be remembered: the second sprite load and the texture load below ask
        // for the same picture and must add no message.
        EXPECT_EQ(engine::Sprite::load(path), nullptr);
        EXPECT_EQ(engine::Texture::load(path), nullptr);
        EXPECT_EQ(log.errors(), 1u) << "one message per picture";
        // Together with the count above, this means the one message is the expected one; if not,
        // the actual text is shown.
        EXPECT_EQ(log.errors(message), 1u) << (log.entries().empty() ? "" : log.entries()[0].message);
        addSprite(engine::Sprite::load(path)); // draws nothing
        world.stepFrames(1);
    }
    // Text still buffered must reach the capture file before descriptor 2 goes back to the
    // terminal.
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    std::ifstream printed(stderrFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(printed)), {}), "");
    // Undoes the change to the shared roots before the directory they point to is removed.
    engine::Resources::setRoots(previous);
    engine::Texture::clearCache();
    engine::Sprite::clearCache();
    fs::remove_all(root);
}

} // namespace

namespace {

// Each tile is 33.3 pixels wide, so its edges rarely fall on whole pixels. A step of 0.0137 units
// is 0.137 pixels, and 39 of them carry the seam over more than five pixels, through many
// different fractions.
TEST_F(RenderFixture, SpritesMeetingEdgeToEdgeLeaveNoGapAtAnySubPixelOffset) {
    // Two 3.33-unit tiles side by side (as a scrolling row places them), moved across a
    // pixel in small steps: every column between them is covered.
    addCamera();
    auto* a = addSprite(solidSprite(0, 255, 0, 333));
    auto* b = addSprite(solidSprite(0, 255, 0, 333));
    for (int step = 0; step < 40; ++step) {
        const float x = -1.7f + step * 0.0137f;
        a->transform().setPosition({x, 0, 0});
        // The distance between the centres equals the tile's width, so the two edges share one
        // position.
        b->transform().setPosition({x + 3.33f, 0, 0});
        world.stepFrames(1);
        engine::Screenshot shot = render->readPixels();
        // The seam is half a tile right of the first centre. At step 0 that is (-1.7 + 1.665) * 10
        // + 100 = 99.65, column 99, and columns 96 to 102 are checked.
        const int seam = static_cast<int>((x + 1.665f) * 10 + 100);
        // A gap would show the black background. ASSERT stops at the first one, which avoids a
        // flood of failures from the remaining steps.
        for (int px = seam - 3; px <= seam + 3; ++px) ASSERT_EQ(shot.pixel(px, 50), green) << "step " << step << ", column " << px;
    }
}

} // namespace
