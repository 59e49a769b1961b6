#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "sdl_events.h"

using namespace engine;
using namespace tbtest;

namespace {

// Writes each touch as id and phase in list order, so tests check the order too. The names must
// stand in the order of the TouchPhase values, which serve as the index.
std::string describe(const std::vector<Touch>& touches) {
    std::string s;
    for (const Touch& t : touches) {
        static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
        s += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + " ";
    }
    return s;
}

using TouchTest = InputFixture;

TEST_F(TouchTest, FingerIdsStayFixedAndTheLowestFreeOneIsReused) {
    // Every platform finger that comes down is traced with the engine id it takes.
    std::vector<std::string> begun;
    Trace::setSink([&](std::string_view event, std::initializer_list<TraceField> fields) {
        if (event != "touch.begin") return;
        std::string line;
        for (const TraceField& f : fields)
            if (auto* n = std::get_if<long long>(&f.value)) line += std::string(f.key) + "=" + std::to_string(*n) + " ";
        begun.push_back(line);
    });
    // Platform ids are large and arbitrary; the engine's ids are small and dense.
    down(9001, 0.1f, 0.1f);
    down(42, 0.2f, 0.2f);
    down(777, 0.3f, 0.3f);
    down(42, 0.25f, 0.2f); // a repeated down of a finger already down is a move, not a new finger
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:began 1:began 2:began ");

    up(42, 0.2f, 0.2f);
    move(777, 0.35f, 0.3f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:stationary 1:ended 2:moved ");

    // The ended touch is gone; its id is the lowest free one and goes to the next finger.
    down(5, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:stationary 2:stationary 1:began ");

    up(9001, 0.1f, 0.1f);
    frame();
    down(6, 0.6f, 0.6f);
    down(8, 0.7f, 0.7f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "2:stationary 1:stationary 0:began 3:began ");

    // Touches of a later frame still map to the ids they began with.
    move(777, 0.4f, 0.3f);
    move(6, 0.65f, 0.6f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "2:moved 1:stationary 0:moved 3:stationary ");
    EXPECT_EQ(begun, (std::vector<std::string>{"finger=0 platform=9001 ", "finger=1 platform=42 ", "finger=2 platform=777 ",
                                                "finger=1 platform=5 ", "finger=0 platform=6 ", "finger=3 platform=8 "}));
    Trace::setSink(nullptr);
}

TEST_F(TouchTest, PhasesAndPositionsPerFrame) {
    struct Step {
        // A plain function pointer is enough, as the lambdas capture nothing and the helpers write
        // to SDL's global queue.
        void (*events)();
        const char* phases;
        glm::vec2 position;
    };
    // One finger runs through the whole table, so each row depends on the rows before it. The
    // first gives x = 0.25 * 800 = 200 and y = (1 - 0.1) * 600 = 540. A phase compares the
    // positions at the ends of two frames, so 0.6 and back to 0.5 within one frame is no move.
    const Step steps[] = {
        {[] { down(1, 0.25f, 0.1f); }, "0:began ", {200, 540}}, // y flipped: bottom-left origin
        {[] {}, "0:stationary ", {200, 540}},
        {[] { move(1, 0.5f, 0.5f); }, "0:moved ", {400, 300}},
        {[] { move(1, 0.5f, 0.5f); }, "0:stationary ", {400, 300}}, // a motion event that did not move
        {[] { move(1, 0.6f, 0.5f), move(1, 0.5f, 0.5f); }, "0:stationary ", {400, 300}}, // back where it was
        {[] { move(1, 0.75f, 1.0f), up(1, 0.75f, 1.0f); }, "0:ended ", {600, 0}},
        {[] {}, "", {}},
    };
    int i = 0;
    for (const Step& s : steps) {
        s.events();
        frame();
        SCOPED_TRACE(i++);
        EXPECT_EQ(describe(Input::touches()), s.phases);
        // The last row has no touch left, and asking for touch 0 would log an error.
        if (Input::touchCount() > 0) {
            EXPECT_FLOAT_EQ(Input::getTouch(0).position.x, s.position.x);
            EXPECT_FLOAT_EQ(Input::getTouch(0).position.y, s.position.y);
        }
    }
}

TEST_F(TouchTest, ATapWithinOneFrameBeginsThenEndsInTheNext) {
    // Both events arrive in one frame, but a touch has only one phase per frame, so the end is
    // held back until the next.
    down(3, 0.5f, 0.5f);
    up(3, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:began ");
    // Its id is still taken while it is reported.
    down(4, 0.1f, 0.1f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:ended 1:began ");
    frame();
    EXPECT_EQ(describe(Input::touches()), "1:stationary ");
}

TEST_F(TouchTest, FocusLossCancelsEveryTouchOnce) {
    down(1, 0.1f, 0.1f);
    down(2, 0.2f, 0.2f);
    frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The loss of focus is queued before the lift, so finger 2 is already cancelled when its lift
    // arrives.
    push(e);
    up(2, 0.2f, 0.2f); // the lift of a cancelled touch changes nothing
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:canceled 1:canceled ");
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchTest, TouchesMadeFromTheMouseAreIgnored) {
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchTest, AProviderReplacesPlatformFingers) {
    std::vector<std::uint64_t> frames;
    input->setTouchProvider([&](std::uint64_t frame, std::vector<Touch>& out) {
        // The list comes in empty for each call, so a provider has to add a touch again in each
        // frame in which it should exist.
        EXPECT_TRUE(out.empty());
        frames.push_back(frame);
        if (frame == 2) out.push_back({4, {10, 20}, TouchPhase::Moved});
    });
    down(1, 0.5f, 0.5f); // ignored while scripted
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0), (Touch{4, {10, 20}, TouchPhase::Moved}));
    // The provider runs once per frame, and the count starts at 1.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));

    // A null provider hands control back to the platform's fingers. The earlier down was dropped,
    // so the finger has to go down again to be seen.
    input->setTouchProvider(nullptr);
    down(1, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(describe(Input::touches()), "0:began ");
}

TEST_F(TouchTest, OutOfRangeTouchIsLoggedNotFatal) {
    LogCapture log;
    // A bad index yields a placeholder touch with id -1, so the caller can go on.
    EXPECT_EQ(Input::getTouch(0).fingerId, -1);
    EXPECT_EQ(log.errors("no touch 0"), 1u);
}

} // namespace
