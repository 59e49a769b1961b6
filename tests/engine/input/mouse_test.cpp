/*
 * Follows the primary mouse button and the pointer frame by frame, with input from SDL events,
 * fingers, a scripted touch provider and injectMouse. Each test queues input, calls frame() and
 * compares the button's state as text. Down and up last for one frame each, and at most one change
 * of the button is reported per frame, so quick clicks take several frames to play out.
 */
#include <string>

#include "sdl_events.h"

using namespace engine;
using namespace tbtest;

namespace {

// Joins the flags in a fixed order, each with a space after it. The frame of a press reads "down
// held ", while the frame of a release reads only "up ".
std::string buttonState() {
    std::string s;
    if (Input::getMouseButtonDown(0)) s += "down ";
    if (Input::getMouseButton(0)) s += "held ";
    if (Input::getMouseButtonUp(0)) s += "up ";
    return s;
}

using MouseTest = InputFixture;

TEST_F(MouseTest, PrimaryButtonDownHeldUpAndPositionFromTheBottomLeft) {
    mouseMotion(100, 50);
    frame();
    EXPECT_EQ(buttonState(), "");
    // SDL counts y from the top and the engine from the bottom: 600 - 50 = 550.
    EXPECT_EQ(Input::mousePosition(), glm::vec3(100, 550, 0));

    mouseButton(true, 120, 60);
    frame();
    EXPECT_EQ(buttonState(), "down held ");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(120, 540, 0));
    frame();
    EXPECT_EQ(buttonState(), "held ");
    mouseButton(false, 130, 600);
    frame();
    EXPECT_EQ(buttonState(), "up ");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(130, 0, 0));
    frame();
    EXPECT_EQ(buttonState(), "");
}

TEST_F(MouseTest, AClickWithinOneFrameIsSpreadOverTwoFrames) {
    mouseButton(true, 10, 10);
    mouseButton(false, 10, 10);
    mouseButton(true, 10, 10);
    // Three changes wait in the queue. This frame takes the press, the second the release and the
    // third the new press; by the fourth nothing is left, so the button is just held.
    frame();
    EXPECT_EQ(buttonState(), "down held ");
    frame();
    EXPECT_EQ(buttonState(), "up ");
    frame();
    EXPECT_EQ(buttonState(), "down held ");
    frame();
    EXPECT_EQ(buttonState(), "held ");
}

TEST_F(MouseTest, MouseEventsMadeFromFingersAreIgnored) {
    mouseMotion(300, 300, SDL_TOUCH_MOUSEID);
    mouseButton(true, 300, 300, SDL_TOUCH_MOUSEID);
    down(1, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(buttonState(), "");
    EXPECT_EQ(Input::touchCount(), 1); // the finger itself counts once, as a touch
    // The pointer follows the finger, not the mouse events made from it.
    EXPECT_EQ(Input::mousePosition(), glm::vec3(400, 300, 0));
}

TEST_F(MouseTest, ThePointerFollowsScriptedTouches) {
    input->setTouchProvider([](std::uint64_t frame, std::vector<Touch>& out) {
        out.push_back({0, {10, 10}, frame == 1 ? TouchPhase::Began : TouchPhase::Stationary});
        // In frame 2 both touches are present, and the pointer goes to the one that has just
        // begun.
        if (frame == 2) out.push_back({1, {50, 60}, TouchPhase::Began});
    });
    frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec3(10, 10, 0));
    frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec3(50, 60, 0));
}

TEST_F(MouseTest, OtherButtonsAreNotThePrimaryOne) {
    mouseButton(true, 10, 10, 0, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(buttonState(), "");
    // SDL numbers the right button 3, the engine 1. An index without a button reads as not
    // pressed.
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::getMouseButton(7));
}

TEST_F(MouseTest, InjectedMouseFeedsTheSameButtonState) {
    // Injected positions already count from the bottom left, so 25 stays 25.
    input->injectMouse(true, {15, 25});
    frame();
    EXPECT_EQ(buttonState(), "down held ");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(15, 25, 0));
    // Pressed while already held is no second press; it only moves the pointer.
    input->injectMouse(true, {16, 26});
    frame();
    EXPECT_EQ(buttonState(), "held ");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(16, 26, 0));
    // The release comes first, and the press queued behind it waits for the following frame.
    input->injectMouse(false, {17, 27});
    input->injectMouse(true, {18, 28});
    frame();
    EXPECT_EQ(buttonState(), "up ");
    frame();
    EXPECT_EQ(buttonState(), "down held ");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(18, 28, 0));
}

} // namespace
