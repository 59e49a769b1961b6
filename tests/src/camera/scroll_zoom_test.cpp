// The snapping carousel: the nearest item is chosen (ties to the earlier child), centred
// along the allowed axes in 0.15 s and zoomed, on creation, on every lifted finger anywhere,
// and from code; moving fingers only zoom.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/scroll_rect.h"
#include "src/camera/scroll_zoom.h"
#include "src/input/touch_handler.h"
#include "ui_world.h"

namespace {

using uitest::Placement;
using uitest::touch;
using uitest::TouchPhase;

// An 800 x 400 screen, one unit per pixel; a 600 x 200 view centred at (400, 200) holding a
// 1200 x 200 content centred on it; items 100 x 100 at the given offsets from the middle.
struct Carousel {
    // The view is built and laid out first; the components are then added to an inactive object,
    // so that their fields are in place when activation runs the first centring.
    explicit Carousel(const std::vector<glm::vec2>& items, ScrollZoom::ScrollType type = ScrollZoom::ScrollType::X,
                      float zoomSize = 1.2f) {
        w.world.addSystem<engine::TweenSystem>();
        engine::Canvas* canvas = w.canvas();
        Placement p;
        p.size = {600, 200};
        view = w.element("view", *canvas, p);
        p.size = {1200, 200};
        content = w.element("content", *view, p);
        for (std::size_t i = 0; i < items.size(); ++i) {
            Placement q;
            q.position = items[i];
            w.element("item" + std::to_string(i), *content, q);
        }
        w.frame();
        engine::GameObject& o = view->gameObject();
        o.setActive(false);
        auto* scroll = o.addComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->inertia = false;
        // Centring must be free to go past the normal scroll range: a 1200 wide content in a 600
        // wide view has 300 units to each side and none vertically, yet tests move it by 400 in x
        // and by 40 in y.
        scroll->movementType = engine::ScrollMovementType::Unrestricted;
        o.addComponent<TouchHandler>();
        zoom = o.addComponent<ScrollZoom>();
        zoom->scrollType = type;
        zoom->zoomSize = zoomSize;
        zoom->zoomTime = 0.1f;
        // Read before activation, which already starts a glide, so moved() measures the whole
        // shift.
        start = content->transform().position();
        o.setActive(true);
    }
    engine::Transform& item(int i) { return *content->transform().children()[static_cast<std::size_t>(i)]; }
    glm::vec3 moved() const { return content->transform().position() - start; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame();
    }
    // The point is above the view, which spans y 100 to 300, so the tap reaches the carousel only
    // if it listens to the whole screen.
    void tapOutside() {
        w.frame({touch(0, {30, 380}, TouchPhase::Began)});
        w.frame({touch(0, {30, 380}, TouchPhase::Ended)});
    }

    uitest::UiWorld w{800, 400};
    engine::RectTransform* view = nullptr;
    engine::RectTransform* content = nullptr;
    ScrollZoom* zoom = nullptr;
    glm::vec3 start{0.0f};
};

TEST(ScrollZoomTest, OnCreationTheNearestItemGlidesToTheMiddleAndGrows) {
    Carousel c({{-300, 0}, {10, 0}, {320, 0}});
    // Checked before a frame has run: the item is chosen during activation, and only the glide
    // takes time.
    EXPECT_EQ(c.zoom->getCloseItem(), c.item(1).gameObject().getComponent<engine::RectTransform>());
    c.frames(4); // part of the 0.15 s glide
    // The shift must lie strictly between 0 and -10 here, which rules out both a jump and a glide
    // that has not begun.
    EXPECT_LT(c.moved().x, -0.5f);
    EXPECT_GT(c.moved().x, -9.5f);
    c.frames(8);
    EXPECT_NEAR(c.moved().x, -10.0f, 1e-3f);
    EXPECT_EQ(c.moved().y, 0.0f);
    EXPECT_EQ(c.item(1).localScale(), glm::vec3(1.2f));
    EXPECT_EQ(c.item(0).localScale(), glm::vec3(1.0f));
    EXPECT_EQ(c.item(2).localScale(), glm::vec3(1.0f));
}

TEST(ScrollZoomTest, ALiftedFingerAnywhereRecentresAndAMovingOneOnlyZooms) {
    Carousel c({{-300, 0}, {10, 0}, {320, 0}});
    c.frames(12);
    // Dragged by hand 250 to the right: item 0 is now 60 left of the middle.
    c.content->transform().setPosition(c.content->transform().position() + glm::vec3(250, 0, 0));
    // The content is now shifted by -10 + 250 = 240, which puts item 0 at -60 and item 1 at 250.
    // The finger stays outside the view, so a shift during its movement could not be put down to
    // an ordinary drag of the list.
    c.w.frame({touch(0, {30, 380}, TouchPhase::Began)});
    for (int i = 1; i <= 5; ++i) c.w.frame({touch(0, {30.0f + 4 * i, 380}, TouchPhase::Moved)});
    c.frames(6);
    EXPECT_NEAR(c.moved().x, 240.0f, 1e-3f) << "moving does not centre";
    EXPECT_EQ(c.item(0).localScale(), glm::vec3(1.2f));
    EXPECT_EQ(c.item(1).localScale(), glm::vec3(1.0f));
    c.w.frame({touch(0, {50, 380}, TouchPhase::Ended)});
    c.frames(12);
    // Bringing item 0 from -60 to the middle adds 60 to the 240.
    EXPECT_NEAR(c.moved().x, 300.0f, 1e-3f) << "item 0 in the middle";
}

// The item at (30, 40) is 50 away and wins over the one at 400. Centring it fully takes (-30,
// -40), and each type lets through only its own part of that.
TEST(ScrollZoomTest, CentringKeepsTheAxesItIsNotAllowedToMove) {
    struct Case {
        ScrollZoom::ScrollType type;
        glm::vec2 expected;
    };
    for (Case k : {Case{ScrollZoom::ScrollType::X, {-30, 0}}, Case{ScrollZoom::ScrollType::Y, {0, -40}},
                   Case{ScrollZoom::ScrollType::ANY, {-30, -40}}}) {
        Carousel c({{30, 40}, {400, 0}}, k.type);
        c.frames(12);
        EXPECT_NEAR(c.moved().x, k.expected.x, 1e-3f) << int(k.type);
        EXPECT_NEAR(c.moved().y, k.expected.y, 1e-3f) << int(k.type);
        EXPECT_EQ(c.moved().z, 0.0f);
    }
}

TEST(ScrollZoomTest, TiesGoToTheEarlierItemAndCodeCanCentreAnyItem) {
    Carousel c({{100, 0}, {-100, 0}, {400, 0}});
    EXPECT_EQ(c.zoom->getCloseItem(), c.item(0).gameObject().getComponent<engine::RectTransform>());
    c.frames(12);
    EXPECT_NEAR(c.moved().x, -100.0f, 1e-3f);

    // The shift is counted from the start, not from the current place: item 2 lies at 400 - 100 =
    // 300 now, so another -300 gives -400 in total.
    c.zoom->forceToCenterOnItem(&c.item(2).gameObject());
    c.frames(12);
    EXPECT_NEAR(c.moved().x, -400.0f, 1e-3f);
    EXPECT_EQ(c.item(2).localScale(), glm::vec3(1.2f));
    EXPECT_EQ(c.item(0).localScale(), glm::vec3(1.0f));

    engine::LogCapture log;
    // The view is the parent of the content and not one of its children, so the call is refused
    // with one error.
    c.zoom->forceToCenterOnItem(&c.view->gameObject());
    EXPECT_EQ(log.errors("is not an item of the list"), 1u);
}

TEST(ScrollZoomTest, AnEmptyListDoesNothing) {
    Carousel c({});
    EXPECT_EQ(c.zoom->getCloseItem(), nullptr);
    // Creation has already run with no items; the tap takes the lifted finger path through the
    // same empty list.
    c.tapOutside();
    c.frames(5);
    EXPECT_EQ(c.moved(), glm::vec3(0.0f));
}

} // namespace
