// The contact road: which fingers it takes and hands on each frame, what a finger across a
// hold looks like to readers, the one point query a contact costs, and the UI's pointers on
// it (a cast only where the answer can change).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/core/trace.h"
#include "engine/ui/contact_road.h"
#include "ui_world.h"

namespace {

using engine::Contact;
using engine::ContactRoad;
using engine::TouchPhase;
using uitest::touch;
using uitest::UiWorld;

/// "id:phase" of every contact of the frame, "late" marked with a "~".
std::string seen(const ContactRoad& road) {
    static const char* const names[] = {"began", "moved", "stationary", "ended", "canceled"};
    std::string out;
    for (const Contact& c : road.contacts()) {
        if (!out.empty()) out += " ";
        out += std::to_string(c.id) + ":" + names[static_cast<int>(c.phase)] + (c.late ? "~" : "");
    }
    return out;
}

struct Traced {
    Traced() {
        engine::Trace::setSink([this](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            std::string line(event);
            for (auto& f : fields)
                if (auto* n = std::get_if<long long>(&f.value)) line.append(" ").append(f.key).append("=").append(std::to_string(*n));
            lines.push_back(line);
        });
    }
    ~Traced() { engine::Trace::setSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(ContactRoad, TakesTenFingersAndTheMouseAndRefusesWhatItCannotTell) {
    UiWorld w;
    ContactRoad& road = w.world.service<ContactRoad>();
    Traced trace;
    std::vector<engine::Touch> eleven;
    for (int id = 0; id < 11; ++id) eleven.push_back(touch(id == 10 ? 20 : id, {10.0f * id, 10}, TouchPhase::Began));
    w.frame(eleven);
    EXPECT_EQ(road.contacts().size(), 10u) << "the eleventh finger is refused";
    EXPECT_EQ(trace.lines, std::vector<std::string>{"touch.dropped count=1 limit=10"});
    for (auto& t : eleven) t.phase = TouchPhase::Stationary;
    w.frame(eleven);
    EXPECT_EQ(road.contacts().size(), 10u) << "and stays refused for its whole life";
    EXPECT_EQ(road.droppedCount(), 1u);
    for (auto& t : eleven) t.phase = TouchPhase::Ended;
    w.frame(eleven);
    EXPECT_EQ(road.contacts().size(), 10u);

    struct Case {
        const char* what;
        engine::Touch down;
        bool taken;
        glm::vec2 screen; // where the road puts it
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"on the screen", touch(0, {120, 80}, TouchPhase::Began), true, {120, 80}},
        {"far beyond the right edge", touch(0, {1e36f, 80}, TouchPhase::Began), true, {400, 80}},
        {"below the screen", touch(0, {-5, -1e30f}, TouchPhase::Began), true, {0, 0}},
        {"infinite", touch(0, {std::numeric_limits<float>::infinity(), 3}, TouchPhase::Began), true, {400, 3}},
        {"not a number", touch(0, {nan, 3}, TouchPhase::Began), false, {}},
        {"the mouse's id", touch(Contact::mouseId, {5, 5}, TouchPhase::Began), false, {}},
        {"a negative id", touch(-3, {5, 5}, TouchPhase::Began), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.frame();
        w.frame({c.down});
        ASSERT_EQ(road.contacts().size(), c.taken ? 1u : 0u);
        if (!c.taken) continue;
        EXPECT_EQ(road.contacts()[0].screen, c.screen);
        EXPECT_LT(glm::length(glm::vec2(road.contacts()[0].world) - c.screen), 1e-3f) << "one world unit per pixel";
        // A later point that is not a number keeps the last one.
        w.frame({touch(0, {nan, nan}, TouchPhase::Moved)});
        EXPECT_EQ(road.contacts()[0].screen, c.screen);
        w.frame({touch(0, c.screen, TouchPhase::Ended)});
    }

    // The mouse is one contact of its own, id 10, after the fingers. A frame that leaves a
    // finger out says nothing of it; a new touch source takes the old fingers away.
    w.frame({touch(0, {50, 50}, TouchPhase::Began)});
    w.input->injectMouse(true, {300, 100});
    w.frame({touch(0, {50, 50}, TouchPhase::Stationary)});
    EXPECT_EQ(seen(road), "0:stationary 10:began");
    EXPECT_TRUE(road.contacts()[1].mouse);
    w.input->injectMouse(true, {310, 100});
    w.frame();
    EXPECT_EQ(seen(road), "10:moved");
    w.input->setTouchProvider([&w](std::uint64_t, std::vector<engine::Touch>& out) { out = w.touches; });
    w.input->injectMouse(false, {310, 100});
    w.frame();
    EXPECT_EQ(seen(road), "0:canceled 10:ended");
}

// A flood of touches (a broken driver, a hostile script) costs what ten fingers cost: the
// road takes ten, the UI gets a pointer for each of those only, and one line tells the rest.
TEST(ContactRoad, AHundredThousandTouchesInOneFrameGiveTenContacts) {
    UiWorld w;
    ContactRoad& road = w.world.service<ContactRoad>();
    w.button("button", *w.canvas(), {100, 50}, {100, 100});
    Traced trace;
    std::vector<engine::Touch> flood;
    flood.reserve(100000);
    for (int id = 0; id < 100000; ++id) flood.push_back(touch(id, {float(id % 400), float(id % 200)}, TouchPhase::Began));
    w.frame(flood);
    EXPECT_EQ(road.contacts().size(), 10u);
    for (auto& t : flood) t.phase = TouchPhase::Stationary;
    w.frame(flood);
    EXPECT_EQ(road.contacts().size(), 10u);
    EXPECT_NE(w.ui->pointer(9), nullptr);
    EXPECT_EQ(w.ui->pointer(10), nullptr);
    EXPECT_EQ(w.ui->pointer(99999), nullptr);
    EXPECT_EQ(road.droppedCount(), 99990u);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"touch.dropped count=99990 limit=10"}) << "once, when they came";
}

TEST(ContactRoad, AHoldHoldsEveryFingerAndGivesBackTheEndsThatCameMeanwhile) {
    UiWorld w;
    ContactRoad& road = w.world.service<ContactRoad>();
    Traced trace;
    // Fingers 0 and 1 are down when the hold begins; 0 lifts during it, 1 stays; 2 comes and
    // goes during it, 3 comes during it and stays; the mouse is pressed before and lifted
    // during it.
    w.frame({touch(0, {10, 10}, TouchPhase::Began), touch(1, {20, 10}, TouchPhase::Began)});
    w.input->injectMouse(true, {30, 30});
    w.frame({touch(0, {10, 10}, TouchPhase::Stationary), touch(1, {20, 10}, TouchPhase::Stationary)});
    w.input->hold();
    w.frame({touch(0, {12, 10}, TouchPhase::Moved), touch(1, {20, 10}, TouchPhase::Stationary),
             touch(2, {40, 10}, TouchPhase::Began)});
    EXPECT_TRUE(road.held());
    EXPECT_EQ(seen(road), "") << "nothing is handed on while held";
    w.frame({touch(0, {14, 10}, TouchPhase::Ended), touch(1, {20, 10}, TouchPhase::Stationary),
             touch(2, {40, 10}, TouchPhase::Ended), touch(3, {50, 10}, TouchPhase::Began)});
    EXPECT_EQ(seen(road), "");
    w.input->injectMouse(false, {35, 30});
    w.frame({touch(1, {20, 10}, TouchPhase::Stationary), touch(3, {50, 10}, TouchPhase::Stationary)});
    w.input->release();
    trace.lines.clear();
    w.frame({touch(1, {24, 10}, TouchPhase::Moved), touch(3, {50, 10}, TouchPhase::Stationary)});
    EXPECT_EQ(seen(road), "0:ended~ 10:ended~ 1:moved") << "the ends first, where the fingers lifted";
    EXPECT_EQ(road.contacts()[0].screen, glm::vec2(14, 10));
    EXPECT_EQ(road.contacts()[1].screen, glm::vec2(35, 30));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"touch.late finger=0", "touch.late finger=10"}));
    w.frame({touch(1, {24, 10}, TouchPhase::Ended), touch(3, {50, 10}, TouchPhase::Ended)});
    EXPECT_EQ(seen(road), "1:ended") << "a finger that came down during the hold stays unseen to its end";
    w.frame({touch(3, {60, 10}, TouchPhase::Began)});
    EXPECT_EQ(seen(road), "3:began");
}

TEST(ContactRoad, OnePointQueryPerContactForEveryReaderUntilThePhysicsWorldChanges) {
    UiWorld w;
    ContactRoad& road = w.world.service<ContactRoad>();
    engine::GameObject* box = w.box("box", {100, 100});
    w.frame();
    const auto queries = [&] { return w.physics->pointQueriesRun(); };
    std::uint64_t before = queries();
    // The UI routes the finger onto the collider (one query); six receivers ask after it.
    w.frame({touch(0, {100, 100}, TouchPhase::Began), touch(1, {300, 100}, TouchPhase::Began)});
    for (int receiver = 0; receiver < 6; ++receiver) {
        EXPECT_EQ(road.hitAt({100, 100}).collider.get(), box->getComponent<engine::BoxCollider2D>());
        EXPECT_FALSE(road.hitAt({300, 100}));
    }
    EXPECT_EQ(queries(), before + 2) << "one query per contact";
    EXPECT_FALSE(road.hitAt({200, 100})) << "a point of no contact asks for itself";
    EXPECT_EQ(queries(), before + 3);
    // A change of the physics world between two readers is seen by the later one.
    box->getComponent<engine::BoxCollider2D>()->setEnabled(false);
    EXPECT_FALSE(road.hitAt({100, 100}));
    EXPECT_EQ(queries(), before + 4);
}

TEST(ContactRoad, UiPointersCastOnlyWhereTheElementUnderThemCanChange) {
    UiWorld w;
    engine::Canvas* canvas = w.canvas();
    // A wide panel with a button on it, and a second button overlapping the panel's edge.
    w.image("panel", *canvas, {20, 20}, {200, 100});
    engine::Button* button = w.button("button", *canvas, {60, 40}, {50, 50});
    w.button("edge", *canvas, {200, 60}, {60, 60});
    w.frame();
    const auto casts = [&] { return w.ui->pointerRaycasts(); };
    const std::uint64_t before = casts();
    w.frame({touch(0, {80, 60}, TouchPhase::Began)});
    EXPECT_EQ(casts(), before + 1);
    w.frame({touch(0, {85, 62}, TouchPhase::Moved)});
    w.frame({touch(0, {85, 62}, TouchPhase::Stationary)});
    w.frame({touch(0, {100, 80}, TouchPhase::Moved)});
    EXPECT_EQ(casts(), before + 1) << "moving within the button: no cast";
    w.frame({touch(0, {140, 80}, TouchPhase::Moved)}); // onto the panel
    EXPECT_EQ(casts(), before + 2);
    EXPECT_EQ(w.ui->pointer(0)->pointerCurrent.get()->name(), "panel");
    w.frame({touch(0, {150, 85}, TouchPhase::Ended)});
    EXPECT_EQ(button->clickCount(), 0);

    // Wherever a finger wanders, the element it is over is the one a full ray cast finds,
    // also when elements move under a still finger.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 400), y(0, 200), step(-25, 25);
    glm::vec2 p{150, 90};
    w.frame({touch(1, p, TouchPhase::Began)});
    for (int i = 0; i < 400; ++i) {
        if (i % 50 == 0) p = {x(random), y(random)};
        p = glm::clamp(p + glm::vec2(step(random), step(random)), glm::vec2(0), glm::vec2(400, 200));
        if (i == 200) button->gameObject().getComponent<engine::RectTransform>()->setAnchoredPosition({150, 50});
        w.frame({touch(1, p, i % 7 == 0 ? TouchPhase::Stationary : TouchPhase::Moved)});
        SCOPED_TRACE(i);
        ASSERT_EQ(w.ui->pointer(1)->pointerCurrent.get(), w.ui->objectAt(p));
    }
    EXPECT_LT(casts() - before, 300u) << "most moves stay in their region";
}

} // namespace
