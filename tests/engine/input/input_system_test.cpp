/*
 * Pushes SDL window events and checks what the input system and the static Input and Screen calls
 * report once the next frame() has run. The order push, frame, check matters, because the tests
 * read results only after a frame has handled the queue. Other tests cover the desktop flag, the
 * device language and its codes, and a world that has no input system at all.
 */
#include <utility>

#include "sdl_events.h"

using namespace engine;
using namespace tbtest;

namespace {

using InputSystemTest = InputFixture;

TEST_F(InputSystemTest, WindowCloseAndQuitAreReported) {
    frame();
    EXPECT_FALSE(input->quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    frame();
    EXPECT_TRUE(input->quitRequested());
}

TEST_F(InputSystemTest, ResizeUpdatesTheScreenThenCallsTheHandler) {
    std::pair<int, int> seen{0, 0};
    input->setResizeHandler([&](int w, int h) {
        seen = {w, h};
        EXPECT_EQ(Screen::width(), w); // the screen is already in step when the handler runs
    });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1024;
    e.window.data2 = 768;
    push(e);
    frame();
    EXPECT_EQ(seen, std::make_pair(1024, 768));
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::height(), 768);
    // Finger positions follow the new size.
    down(1, 0.5f, 0.25f);
    // With the new 1024 by 768 size, x is 0.5 * 1024 = 512. SDL counts y from the top and the
    // engine from the bottom, so y is (1 - 0.25) * 768 = 576.
    frame();
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(512, 576));
}

TEST_F(InputSystemTest, DesktopFlagDefaultsToTheBuildAndCanBeSwitchedOff) {
    EXPECT_TRUE(Input::isDesktopDevelopmentRun());
    input->setDesktopDevelopmentRun(false);
    EXPECT_FALSE(Input::isDesktopDevelopmentRun());
}

TEST_F(InputSystemTest, DeviceLanguageOverride) {
    input->setDeviceLanguageOverride(DeviceLanguage::spanish);
    EXPECT_EQ(Input::deviceLanguage(), 34);
    // An empty optional removes the override, and the language comes from the platform again.
    input->setDeviceLanguageOverride(std::nullopt);
    EXPECT_EQ(Input::deviceLanguage(), DeviceLanguage::fromPlatform());
}

TEST(DeviceLanguageTest, LocaleNamesMapToPlatformCodes) {
    // Letter case, region and encoding do not matter, but the language part must match whole:
    // "eng" and "e" are not taken for "en".
    const std::pair<const char*, int> cases[] = {
        {"en", 10}, {"en_US", 10}, {"EN-gb", 10}, {"es", 34}, {"es_MX.UTF-8", 34}, {"pt", 28}, {"pt-BR", 28},
        {"fr", DeviceLanguage::other}, {"", DeviceLanguage::other}, {"eng", DeviceLanguage::other},
        {"e", DeviceLanguage::other},
    };
    for (auto [locale, code] : cases) EXPECT_EQ(DeviceLanguage::fromLocale(locale), code) << locale;
    // The code for unknown languages must differ from the three known ones, or a French device
    // would pass for one of them.
    EXPECT_NE(DeviceLanguage::other, DeviceLanguage::english);
    EXPECT_NE(DeviceLanguage::other, DeviceLanguage::spanish);
    EXPECT_NE(DeviceLanguage::other, DeviceLanguage::portuguese);
}

TEST(InputWithoutSystemTest, ReadsAsNoInput) {
    World world;
    world.stepFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(0));
    EXPECT_TRUE(Input::isDesktopDevelopmentRun());
}

} // namespace
