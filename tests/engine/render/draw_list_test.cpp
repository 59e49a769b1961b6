// A frame's recorded drawing: what tells two pictures apart, and by how much.

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/draw_list.h"

using engine::DrawList;

namespace {

// Any address will do: the list never follows it while comparing.
SDL_Texture* const texture = reinterpret_cast<SDL_Texture*>(0x1000);

// Records a 10 x 10 white square with its left edge at x, as two triangles sharing the diagonal
// from corner 0 to corner 2. The serial stands for the texture's contents, apart from its address.
void quad(DrawList& list, float x, std::uint64_t serial = 1, Uint8 alpha = 255) {
    const SDL_Vertex v[4] = {{{x, 0}, {255, 255, 255, alpha}, {0, 0}},
                             {{x + 10, 0}, {255, 255, 255, alpha}, {1, 0}},
                             {{x + 10, 10}, {255, 255, 255, alpha}, {1, 1}},
                             {{x, 10}, {255, 255, 255, alpha}, {0, 1}}};
    const int i[6] = {0, 1, 2, 0, 2, 3};
    list.geometry(texture, serial, true, true, v, 4, i, 6);
}

// Each case is compared with a frame holding one opaque square at x = 0 with serial 1. A
// difference can be measured when only positions or colours differ: moving from 0 to 3 gives 3
// pixels, fading from 255 to 200 gives 55 levels. Another texture serial, another number of shapes
// or another clip only counts as changed.
TEST(DrawListTest, TwoFramesDifferAsTheirShapesTexturesAndClipsDo) {
    struct Case {
        const char* what;
        std::function<void(DrawList&)> draw;
        // An unchanged frame is measured too, with both amounts zero.
        bool changed, measured;
        float pixels, levels;
    };
    const SDL_Rect clip{0, 0, 50, 50}, otherClip{0, 0, 40, 50};
    const Case cases[] = {
        {"the same", [](DrawList& l) { quad(l, 0); }, false, true, 0, 0},
        {"moved", [](DrawList& l) { quad(l, 3); }, true, true, 3, 0},
        {"faded", [](DrawList& l) { quad(l, 0, 1, 200); }, true, true, 0, 55},
        {"the texture uploaded anew at the same address", [](DrawList& l) { quad(l, 0, 2); }, true, false, 0, 0},
        {"one more", [](DrawList& l) { quad(l, 0); quad(l, 20); }, true, false, 0, 0},
        {"clipped otherwise", [&](DrawList& l) { l.setClip(&otherClip); quad(l, 0); }, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList before, after;
        before.begin(true);
        // Here both frames carry a clip, 50 and 40 pixels wide, so the rectangle itself must be
        // compared and not just whether there is one.
        if (std::string_view(c.what) == "clipped otherwise") before.setClip(&clip);
        quad(before, 0);
        after.begin(true);
        c.draw(after);
        const DrawList::Change change = after.changeSince(before);
        EXPECT_EQ(change.changed, c.changed);
        EXPECT_EQ(change.measured, c.measured);
        // Without a measurement the table's amounts are mere fillers and are not checked.
        if (c.measured) {
            EXPECT_FLOAT_EQ(change.pixels, c.pixels);
            EXPECT_FLOAT_EQ(change.levels, c.levels);
        }
    }
}

} // namespace
