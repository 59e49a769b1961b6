// Scroll views: the content follows the finger, flies on after a flick and slows down,
// springs back or stops at its edges, and taps on its items still click.

#include <gtest/gtest.h>

#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "ui_world.h"

namespace {

using engine::TouchPhase;
using uitest::Placement;
using uitest::touch;
using uitest::UiWorld;

// A view of 200 x 100 at screen (100, 50) holding a row of six 100-wide buttons; the
// content starts with its left edge on the view's.
class ScrollRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Canvas* c = w.canvas();
        engine::Image* view = w.image("view", *c, {100, 50}, {200, 100});
        view->gameObject().addComponent<engine::RectMask>();
        Placement p;
        p.anchorMin = p.anchorMax = p.pivot = {0, 0.5f};
        p.size = {600, 100};
        content = w.element("content", *view, p);
        for (int i = 0; i < 6; ++i) buttons.push_back(w.button("item" + std::to_string(i), *content, {i * 100.0f, 0}, {100, 100}));
        scroll = view->gameObject().addComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        w.frame();
        start = x();
    }
    float x() const { return content->transform().position().x; }
    void hold(int id, glm::vec2 p, int frames) {
        for (int i = 0; i < frames; ++i) w.frame({touch(id, p, TouchPhase::Stationary)});
    }
    /// Down at `from`, then `steps` moves of `step` pixels, one per frame (not lifted).
    glm::vec2 drag(glm::vec2 from, float step, int steps) {
        w.frame({touch(0, from, TouchPhase::Began)});
        for (int i = 1; i <= steps; ++i) w.frame({touch(0, from + glm::vec2(step * i, 0), TouchPhase::Moved)});
        return from + glm::vec2(step * steps, 0);
    }

    UiWorld w;
    engine::RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    std::vector<engine::Button*> buttons;
    float start = 0;
};

TEST_F(ScrollRectTest, TheContentStaysUnderTheFingerAndRestsWhereAStillFingerLifts) {
    const glm::vec2 at = drag({250, 100}, -5, 30); // 150 pixels to the left
    EXPECT_NEAR(x(), start - 150, 0.01f);
    hold(0, at, 40);
    w.frame({touch(0, at, TouchPhase::Ended)});
    const float lifted = x();
    for (int i = 0; i < 60; ++i) w.frame();
    EXPECT_NEAR(x(), lifted, 1.0f);
    EXPECT_NEAR(x(), start - 150, 1.0f);
    for (auto* b : buttons) EXPECT_EQ(b->clickCount(), 0); // a drag is never a click
}

TEST_F(ScrollRectTest, AFlickKeepsItMovingAndSlowingDown) {
    const glm::vec2 at = drag({280, 100}, -15, 6);
    w.frame({touch(0, at, TouchPhase::Ended)});
    const float released = x();
    std::vector<float> steps;
    float last = released;
    for (int i = 0; i < 30; ++i) {
        w.frame();
        steps.push_back(last - x());
        last = x();
    }
    EXPECT_GT(released - x(), 100.0f) << "it flies on after the finger lifts";
    EXPECT_GT(steps.front(), 5.0f);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-3f) << i;
    // And comes to rest within its bounds.
    for (int i = 0; i < 300; ++i) w.frame();
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
    EXPECT_LE(x(), released - 100);
    EXPECT_GE(x(), start - 400);
}

TEST_F(ScrollRectTest, CodeThatMovesTheContentStopsTheGlide) {
    const glm::vec2 at = drag({280, 100}, -15, 6);
    w.frame({touch(0, at, TouchPhase::Ended)});
    w.frame();
    ASSERT_NE(scroll->velocity(), glm::vec2(0.0f));
    // A tween or a centring component puts the content somewhere: it stays there.
    const float placedAt = start - 150;
    content->transform().setPosition({placedAt, content->transform().position().y, 0});
    for (int i = 0; i < 30; ++i) w.frame();
    EXPECT_NEAR(x(), placedAt, 0.01f);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollRectTest, EdgesSpringBackOrHold) {
    struct Case {
        engine::ScrollMovementType type;
        float whileHeldMin, whileHeldMax; // how far past the edge it goes while pulled 100 px
        float rest;
    };
    for (Case k : {Case{engine::ScrollMovementType::Elastic, 10, 60, 0},
                   Case{engine::ScrollMovementType::Clamped, 0, 0, 0},
                   Case{engine::ScrollMovementType::Unrestricted, 100, 100, 100}}) {
        scroll->movementType = k.type;
        scroll->inertia = false;
        const glm::vec2 at = drag({150, 100}, 5, 20);
        EXPECT_GE(x() - start, k.whileHeldMin - 0.01f) << int(k.type);
        EXPECT_LE(x() - start, k.whileHeldMax + 0.01f) << int(k.type);
        w.frame({touch(0, at, TouchPhase::Ended)});
        for (int i = 0; i < 120; ++i) w.frame();
        EXPECT_NEAR(x() - start, k.rest, 0.5f) << int(k.type);
        content->transform().setPosition({start, content->transform().position().y, 0});
    }
}

TEST_F(ScrollRectTest, ATapOnAnItemClicksIt) {
    w.stroke(0, {{250, 100}, {253, 101}});
    EXPECT_EQ(buttons[1]->clickCount(), 1);
    EXPECT_NEAR(x(), start, 0.01f);
    // Items clipped away by the view are not hit: screen x 320 is outside it.
    content->transform().setPosition({start - 100, content->transform().position().y, 0});
    w.stroke(0, {{320, 100}, {320, 100}});
    for (auto* b : buttons) EXPECT_LE(b->clickCount(), 1);
    EXPECT_EQ(buttons[3]->clickCount(), 0);
}

} // namespace
