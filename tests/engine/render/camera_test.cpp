// Screen/world conversion through cameras and viewports, and the choice of the main camera.

#include <glm/gtc/epsilon.hpp>

#include "render_fixture.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/register.h"

namespace {

using tbtest::RenderFixture;

// One row of the conversion table: a camera set-up and a world point with the pixel it must land
// on. The viewport is given in fractions of the screen, so {0.5, 0} with size {0.5, 1} is the
// right half, pixels 100 to 200 across. Because quarterTurn has a default, rows for an upright
// view can leave it out.
struct ConversionCase {
    const char* name;
    glm::vec2 viewportPosition, viewportSize;
    float orthographicSize;
    glm::vec2 cameraAt;
    float cameraAngle; // degrees about z
    glm::vec3 world;
    glm::vec2 screen; // pixels, bottom-left origin, on a 200 x 100 screen
    bool quarterTurn = false;
};

// GoogleTest finds this overload by argument type and prints the row's name in a failure instead
// of the struct's raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class CameraConversion : public RenderFixture, public ::testing::WithParamInterface<ConversionCase> {};

// Both directions are checked on the same point: the pixel is compared with the table, then fed
// back to recover the world point. A matching mistake in both conversions would survive the round
// trip alone, which is why the table holds screen values too.
TEST_P(CameraConversion, MapsWorldToScreenAndBack) {
    const ConversionCase& c = GetParam();
    engine::Camera* cam = addCamera(c.orthographicSize, c.cameraAt);
    cam->transform().setEulerAngles({0, 0, c.cameraAngle});
    cam->viewportPosition = c.viewportPosition;
    cam->viewportSize = c.viewportSize;
    cam->quarterTurn = c.quarterTurn;

    glm::vec3 s = cam->worldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    EXPECT_NEAR(s.z, c.world.z + 10.0f, 1e-4f) << "z is the distance in front of the camera";

    // The whole result goes back in, depth included, since x and y alone could not restore the
    // point's world z.
    glm::vec3 back = cam->screenToWorldPoint(s);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(back, c.world, 1e-3f))) << back.x << ", " << back.y << ", " << back.z;
}

// Pixels per unit are the viewport's pixel height over twice the camera size. The full screen
// gives 100 / 10 = 10, so MovedCamera's point, one unit right of the camera, lands at 100 + 10 =
// 110. The top left quarter is 50 pixels high with size 2, hence 12.5, and (4, 2) lands 50 right
// and 25 above its centre (50, 75). Turned, the full view has 200 / 10 = 20: (4, 2) seen from (3,
// 1) goes 20 right and 20 down, to (120, 30).
INSTANTIATE_TEST_SUITE_P(
    Viewports, CameraConversion,
    ::testing::Values(
        ConversionCase{"FullCentre", {0, 0}, {1, 1}, 5, {0, 0}, 0, {0, 0, 0}, {100, 50}},
        ConversionCase{"FullTopRightCorner", {0, 0}, {1, 1}, 5, {0, 0}, 0, {10, 5, 0}, {200, 100}},
        ConversionCase{"FullBottomLeftCorner", {0, 0}, {1, 1}, 5, {0, 0}, 0, {-10, -5, 0}, {0, 0}},
        ConversionCase{"MovedCamera", {0, 0}, {1, 1}, 5, {3, 1}, 0, {4, 1, 2}, {110, 50}},
        ConversionCase{"RightHalf", {0.5f, 0}, {0.5f, 1}, 5, {0, 0}, 0, {0, 0, 0}, {150, 50}},
        ConversionCase{"RightHalfCorner", {0.5f, 0}, {0.5f, 1}, 5, {0, 0}, 0, {-5, -5, 0}, {100, 0}},
        ConversionCase{"TopLeftQuarterSmallSize", {0, 0.5f}, {0.5f, 0.5f}, 2, {0, 0}, 0, {4, 2, 0}, {100, 100}},
        ConversionCase{"TopLeftQuarterCentre", {0, 0.5f}, {0.5f, 0.5f}, 2, {0, 0}, 0, {0, 0, 0}, {50, 75}},
        ConversionCase{"RotatedCamera", {0, 0}, {1, 1}, 5, {0, 0}, 90, {0, 5, 0}, {150, 50}},
        // A turned view: 10 units of its height across the 200 pixels, its width (5 units)
        // down the 100; its right at the screen's bottom, its top at the screen's right.
        ConversionCase{"TurnedCentre", {0, 0}, {1, 1}, 5, {0, 0}, 0, {0, 0, 0}, {100, 50}, true},
        ConversionCase{"TurnedTopRightCorner", {0, 0}, {1, 1}, 5, {0, 0}, 0, {2.5f, 5, 0}, {200, 0}, true},
        ConversionCase{"TurnedLeftEdge", {0, 0}, {1, 1}, 5, {0, 0}, 0, {-2.5f, 0, 0}, {100, 100}, true},
        ConversionCase{"TurnedMovedCamera", {0, 0}, {1, 1}, 5, {3, 1}, 0, {4, 2, 0}, {120, 30}, true},
        ConversionCase{"TurnedRightHalf", {0.5f, 0}, {0.5f, 1}, 5, {0, 0}, 0, {5, 5, 0}, {200, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Depth counts from the camera, which stands at z = -10, so depth 0 gives back the camera's own
// position for the screen's centre.
TEST_F(RenderFixture, ScreenPointAtDepthZeroLiesOnTheCameraPlane) {
    engine::Camera* cam = addCamera(5, {2, -1});
    glm::vec3 p = cam->screenToWorldPoint({100, 50, 0});
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, -1);
    EXPECT_FLOAT_EQ(p.z, -10);
}

// A viewport without height has no ratio of width to height; aspect() falls back to 1, and the
// conversion must stay finite.
TEST_F(RenderFixture, EmptyViewportDoesNotDivideByZero) {
    engine::Camera* cam = addCamera();
    cam->viewportSize = {0, 0};
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    glm::vec3 p = cam->screenToWorldPoint({10, 10, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    world.stepFrames(1); // draws nothing through it, without failing
}

TEST_F(RenderFixture, OrthographicSizeIsLimited) {
    // The types must be registered before the lookup below, whose result is used without a check.
    engine::registerRenderTypes();
    engine::Camera* cam = addCamera();
    const engine::FieldInfo* field = engine::TypeRegistry::instance().find("Camera")->field("orthographicSize");
    // Values on both sides of the range are tried, and NAN, which passes a plain "below or above"
    // test because its comparisons are false.
    for (float refused : {0.0f, -1.0f, 1e-6f, 2e6f, NAN}) {
        std::string error;
        EXPECT_FALSE(field->set(*cam, engine::Value(refused), error)) << refused;
        EXPECT_NE(error.find("is not in 0.01..1000000"), std::string::npos) << error;
    }
    // A refused value leaves the field as it was.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);

    // Set in code: drawn and converted at the nearest limit, with one message.
    struct Case {
        // The size written to the field and the one the camera must work with; NAN counts as the
        // lower limit.
        float size, used;
    } cases[] = {{-1.0f, 0.01f}, {0.0f, 0.01f}, {1e-30f, 0.01f}, {1e30f, 1e6f}, {NAN, 0.01f}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::Camera* other = addCamera(c.size, {0, 0}, false);
        EXPECT_FLOAT_EQ(other->viewSize(), c.used);
        glm::vec3 p = other->screenToWorldPoint({10, 10, 0});
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        world.stepFrames(2);
        // The size is consulted by viewSize(), the conversion and two frames, yet only one message
        // may come of it.
        EXPECT_EQ(log.errors("orthographicSize"), 1u) << c.size;
        world.destroy(&other->gameObject());
        world.stepFrames(1);
    }
}

// Creation order decides, not the order of tagging or enabling: the untagged camera, made first,
// takes over as soon as it gets the tag at the end.
TEST_F(RenderFixture, MainCameraIsTheFirstEnabledActiveTaggedOne) {
    EXPECT_EQ(engine::Camera::main(), nullptr);
    engine::Camera* untagged = addCamera(5, {}, false, "Untagged");
    engine::Camera* disabled = addCamera(5, {}, true, "Disabled");
    disabled->setEnabled(false);
    engine::Camera* inactive = addCamera(5, {}, true, "Inactive");
    inactive->gameObject().setActive(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);

    engine::Camera* first = addCamera(5, {}, true, "First");
    engine::Camera* second = addCamera(5, {}, true, "Second");
    EXPECT_EQ(engine::Camera::main(), first);

    inactive->gameObject().setActive(true); // created before "First"
    EXPECT_EQ(engine::Camera::main(), inactive);
    world.destroy(&inactive->gameObject());
    EXPECT_EQ(engine::Camera::main(), first) << "a destroyed camera is skipped at once";
    world.destroy(first);
    EXPECT_EQ(engine::Camera::main(), second);
    untagged->gameObject().setTag("MainCamera");
    EXPECT_EQ(engine::Camera::main(), untagged);
}

// The main camera is looked up in the current world. While the inner world lives it hides the
// outer one's camera, and its end makes the outer world current again.
TEST(CameraWithoutWorld, MainIsEmptyInAnotherWorld) {
    engine::World a;
    engine::addDefaultServices(a);
    auto* o = a.createObject("Cam");
    o->setTag("MainCamera");
    auto* cam = o->addComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), cam);
    {
        engine::World b; // current while it lives
        engine::addDefaultServices(b);
        EXPECT_EQ(engine::Camera::main(), nullptr);
    }
    EXPECT_EQ(engine::Camera::main(), cam);
}

TEST(CameraLayers, CullingMaskSelectsLayers) {
    engine::World w;
    auto* cam = w.createObject("Cam")->addComponent<engine::Camera>();
    cam->cullingMask = (1 << 0) | (1 << 5);
    EXPECT_TRUE(cam->drawsLayer(0));
    EXPECT_TRUE(cam->drawsLayer(5));
    EXPECT_FALSE(cam->drawsLayer(4));
    // Layers run from 0 to 31; shifting a 32-bit one by 32 is undefined in C++, so a number beyond
    // the range has to be answered before any shift.
    EXPECT_FALSE(cam->drawsLayer(32));
    // -1 has every bit set, the sign bit of layer 31 among them.
    cam->cullingMask = -1;
    EXPECT_TRUE(cam->drawsLayer(31));
    cam->cullingMask = 0;
    EXPECT_FALSE(cam->drawsLayer(0));
}

} // namespace
