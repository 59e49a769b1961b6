// Pointer events and the UI ray cast: what a finger or the mouse does to buttons, to any
// element, to colliders in the world below the UI, and which element is found first.

#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/ui/rect_mask.h"
#include "ui_world.h"

namespace {

using engine::TouchPhase;
using uitest::PointerLog;
using uitest::touch;
using uitest::UiWorld;
using Log = std::vector<std::string>;

TEST(ButtonClicks, OncePerTapAndNeverWhenTheFingerLeftBeforeLifting) {
    // The button covers x 100..200, y 50..150 of a 400 x 200 screen.
    struct Case {
        const char* what;
        std::vector<glm::vec2> points;
        int clicks;
    };
    const Case cases[] = {
        {"tap", {{150, 100}, {150, 100}}, 1},
        {"wobbly tap within the button", {{150, 100}, {160, 95}, {155, 110}}, 1},
        {"slides off, lifts outside", {{150, 100}, {250, 100}}, 0},
        {"slides off and back, lifts on it", {{150, 100}, {250, 100}, {150, 100}}, 1},
        {"comes down outside, lifts on it", {{300, 100}, {150, 100}}, 0},
    };
    for (const Case& k : cases) {
        UiWorld w;
        engine::Button* b = w.button("button", *w.canvas(), {100, 50}, {100, 100});
        w.stroke(0, k.points);
        EXPECT_EQ(b->clickCount(), k.clicks) << k.what;
    }
}

TEST(ButtonClicks, CanceledTouchesDisabledButtonsAndTwoFingers) {
    UiWorld w;
    engine::Button* b = w.button("button", *w.canvas(), {100, 50}, {100, 100});
    int wired = 0;
    b->onClick.addListener([&] { ++wired; });
    w.frame({touch(0, {150, 100}, TouchPhase::Began)});
    w.frame({touch(0, {150, 100}, TouchPhase::Canceled)});
    EXPECT_EQ(wired, 0);
    // Two fingers on the button: each lift over it is a click.
    w.frame({touch(0, {120, 100}, TouchPhase::Began), touch(1, {180, 100}, TouchPhase::Began)});
    w.frame({touch(0, {120, 100}, TouchPhase::Ended), touch(1, {180, 100}, TouchPhase::Stationary)});
    w.frame({touch(1, {180, 100}, TouchPhase::Ended)});
    EXPECT_EQ(wired, 2);
    b->interactable = false;
    w.stroke(0, {{150, 100}, {150, 100}});
    EXPECT_EQ(wired, 2);
    // The mouse is a pointer of its own.
    b->interactable = true;
    w.input->injectMouse(true, {150, 100});
    w.frame();
    w.input->injectMouse(false, {150, 100});
    w.frame();
    EXPECT_EQ(wired, 3);
}

TEST(ButtonClicks, NothingClicksWhileTheInputIsHeld) {
    UiWorld w;
    engine::Button* b = w.button("button", *w.canvas(), {100, 50}, {100, 100});
    // A finger already down when the hold starts lets go without a click.
    w.frame({touch(0, {150, 100}, TouchPhase::Began)});
    EXPECT_TRUE(b->isPressed());
    w.input->hold();
    w.frame({touch(0, {150, 100}, TouchPhase::Stationary)});
    EXPECT_FALSE(b->isPressed());
    w.frame({touch(0, {150, 100}, TouchPhase::Ended)});
    // Taps during the hold, by finger and by mouse, are not taken; nested holds count.
    w.input->hold();
    w.stroke(1, {{150, 100}, {150, 100}});
    w.input->release();
    w.input->injectMouse(true, {150, 100});
    w.frame();
    w.input->injectMouse(false, {150, 100});
    w.frame();
    EXPECT_EQ(b->clickCount(), 0);
    // A finger that came down during the hold and lifts after it does not click either.
    w.frame({touch(2, {150, 100}, TouchPhase::Began)});
    w.input->release();
    EXPECT_FALSE(w.input->held());
    w.frame({touch(2, {150, 100}, TouchPhase::Ended)});
    EXPECT_EQ(b->clickCount(), 0);
    w.stroke(3, {{150, 100}, {150, 100}});
    EXPECT_EQ(b->clickCount(), 1) << "answers again once released";
}

TEST(ButtonClicks, TintWhileHeldAndTraceOfEveryClick) {
    UiWorld w;
    engine::Button* b = w.button("Play", *w.canvas(), {100, 50}, {100, 100});
    b->fadeDuration = 0;
    auto* image = b->gameObject().getComponent<engine::Image>();
    std::vector<std::string> traced;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        std::string line(event);
        for (auto& f : fields)
            if (auto* s = std::get_if<std::string_view>(&f.value)) line.append(" ").append(f.key).append("=").append(*s);
        traced.push_back(line);
    });
    w.frame({touch(0, {150, 100}, TouchPhase::Began)});
    EXPECT_EQ(image->tint(), b->pressedColor);
    w.frame({touch(0, {300, 100}, TouchPhase::Moved)}); // off the button: not pressed
    EXPECT_EQ(image->tint(), b->normalColor);
    w.frame({touch(0, {150, 100}, TouchPhase::Moved)}); // back on it
    EXPECT_EQ(image->tint(), b->pressedColor);
    w.frame({touch(0, {150, 100}, TouchPhase::Ended)});
    w.frame();
    EXPECT_EQ(image->tint(), b->normalColor);
    EXPECT_EQ(image->color(), engine::Color::white()); // the element's own colour is untouched
    engine::Trace::setSink(nullptr);
    EXPECT_EQ(traced, Log{"ui.click object=Play"});
}

TEST(PointerEvents, TapAndDragOnAnElementAndItsChild) {
    UiWorld w;
    engine::Canvas* c = w.canvas();
    engine::Image* panel = w.image("panel", *c, {0, 0}, {200, 200});
    engine::Image* child = w.image("child", *panel, {50, 50}, {50, 50}); // screen 50..100
    Log log;
    panel->gameObject().addComponent<PointerLog>()->log = &log;
    w.stroke(0, {{150, 150}, {150, 150}});
    EXPECT_EQ(log, (Log{"panel.enter(0)", "panel.down(0)", "panel.up(0)", "panel.click(0)", "panel.exit(0)"}));
    // On the child (no handlers of its own) the events go to the nearest handler above;
    // moving past the drag threshold starts a drag and the lift is no click.
    log.clear();
    w.stroke(3, {{75, 75}, {80, 75}, {100, 75}, {130, 75}});
    EXPECT_EQ(log, (Log{"panel.enter(3)", "panel.down(3)", "panel.beginDrag(3)", "panel.drag(3)", "panel.drag(3)",
                        "panel.up(3)", "panel.endDrag(3)", "panel.exit(3)"}));
    (void)child;
}

TEST(PointerEvents, CollidersBelowTheUiGetThemToo) {
    UiWorld w;
    Log log;
    w.box("toy", {300, 100})->addComponent<PointerLog>()->log = &log;
    w.stroke(0, {{300, 100}, {300, 100}});
    EXPECT_EQ(log, (Log{"toy.enter(0)", "toy.down(0)", "toy.up(0)", "toy.click(0)", "toy.exit(0)"}));
    // A UI element over the collider takes the touch.
    log.clear();
    w.image("panel", *w.canvas(), {250, 50}, {100, 100});
    w.stroke(0, {{300, 100}, {300, 100}});
    EXPECT_TRUE(log.empty());
}

TEST(UiRayCast, TopmostFirstAcrossCanvasesSiblingsAndMasks) {
    UiWorld w;
    engine::Canvas* back = w.canvas("back", 0);
    engine::Canvas* front = w.canvas("front", 5);
    engine::Image* low = w.image("low", *back, {0, 0}, {200, 200});
    engine::Image* lowTop = w.image("lowTop", *back, {50, 50}, {100, 100}); // later sibling: on top
    engine::Image* high = w.image("high", *front, {80, 80}, {40, 40});
    std::vector<engine::UiSystem::Hit> hits;
    auto names = [&](glm::vec2 p) {
        w.ui->raycastAll(p, hits);
        Log out;
        for (auto& h : hits) out.push_back(h.object->name());
        return out;
    };
    EXPECT_EQ(names({100, 100}), (Log{"high", "lowTop", "low"}));
    front->sortingOrder = -1;
    EXPECT_EQ(names({100, 100}), (Log{"lowTop", "low", "high"}));
    high->raycastTarget = false;
    lowTop->gameObject().setActive(false);
    EXPECT_EQ(names({100, 100}), Log{"low"});
    EXPECT_TRUE(names({300, 100}).empty());
    // A mask clips what lies below it, not itself.
    low->gameObject().addComponent<engine::RectMask>();
    w.image("inner", *low, {50, 50}, {100, 100});
    low->gameObject().getComponent<engine::RectTransform>()->setSizeDelta({100, 100});
    EXPECT_EQ(names({75, 75}), (Log{"inner", "low"}));
    EXPECT_EQ(names({125, 125}), Log{});
    EXPECT_TRUE(w.ui->isPointerOverUi({75, 75}));
    EXPECT_FALSE(w.ui->isPointerOverUi({125, 125}));
}

} // namespace
