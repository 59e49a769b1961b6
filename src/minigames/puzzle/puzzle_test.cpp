// The shape puzzle's rounds, played with real touches: snap, glide back, celebration, new round.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/circle_collider2d.h"
#include "src/minigames/puzzle/puzzle_board.h"
#include "src/input/drag_game_object.h"
#include "support/key_rig.h"

using testing_support::makeNote;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

/// A board at (100, 0) with five shapes (circles of radius 8) and their outlines; rows at
/// y 70 (outlines) and 20 (shapes), 30 apart.
class PuzzleTest : public testing::Test {
protected:
    // The whole board is wired between beginBatch and endBatch, so its lists, clips and particle
    // systems are complete when the batch closes. One frame then runs, and each test finds round 1
    // already under way.
    PuzzleTest() {
        // A fixed seed, set before the board exists, makes the choice and shuffle of round 1 the
        // same on each run.
        engine::Random::seed(3);
        w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
        engine::GameObject* b = w.world.createObject("Board");
        // With the board at y 0, the row heights below are also world heights, which is why tests
        // compare directly with 70 and 20.
        b->transform().setPosition({100.0f, 0.0f, 0.0f});
        w.world.beginBatch();
        source = b->addComponent<engine::AudioSource>();
        source->playOnAwake = false;
        board = b->addComponent<PuzzleBoard>();
        board->outlineRowY = 70.0f;
        board->shapeRowY = 20.0f;
        board->spacing = 30.0f;
        // The rows lie 50 apart and neighbours 30 apart, so a reach of 10 cannot confuse one
        // outline with another.
        board->snapDistance = 10.0f;
        board->celebrationSeconds = 2.0f;
        board->audioClipSnap = makeNote("snap", 0.2f);
        board->audioClipBack = makeNote("back", 0.2f);
        board->audioClipCelebrate = makeNote("celebrate", 1.0f);
        board->sparkles = w.world.createObject("Sparkles")->addComponent<engine::ParticleSystem>();
        board->celebration = w.world.createObject("Celebration")->addComponent<engine::ParticleSystem>();
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* s = w.world.createObject("shape" + std::to_string(i), &b->transform());
            // Circles 16 wide at 30 apart leave gaps of 14, so a touch at one shape's centre in
            // the row cannot land on its neighbour.
            s->addComponent<engine::CircleCollider2D>()->radius = 8.0f;
            board->shapes.push_back(s->addComponent<DragGameObject>());
            // Filled in the same loop as the shapes, because the board pairs shape and outline by
            // index.
            board->outlines.push_back(&w.world.createObject("outline" + std::to_string(i), &b->transform())->transform());
        }
        w.world.endBatch();
        w.frame();
    }

    // Takes an index into the board's shapes, as roundShapes() yields, not a place in the row.
    glm::vec2 at(int shape) const { return glm::vec2(board->shapes[std::size_t(shape)]->transform().position()); }
    glm::vec2 outline(int shape) const { return glm::vec2(board->outlines[std::size_t(shape)]->position()); }
    void runFor(double seconds) {
        // Steps whole frames, so it may overshoot by less than one. The 1e-9 keeps rounding in the
        // summed time from adding a further frame when the end is reached exactly.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() + 1e-9 < end) w.frame();
    }
    /// A finger drags from `from` to `to` in 10 frames and lifts there.
    void drag(glm::vec2 from, glm::vec2 to, int id = 1) {
        w.frame({touchAt(id, from, engine::TouchPhase::Began)});
        // Starts at 1 because the Began touch already covered the start; step 10 reaches the
        // target, so the finger lifts where it last moved.
        for (int i = 1; i <= 10; ++i)
            w.frame({touchAt(id, from + (to - from) * (float(i) / 10.0f), engine::TouchPhase::Moved)});
        w.frame({touchAt(id, to, engine::TouchPhase::Ended)});
        // A frame without touches lets the board react to the release before the test looks at the
        // result.
        w.frame();
    }

    TouchWorld w;
    // Both pointers are borrowed from objects in the world; the fixture never deletes them.
    PuzzleBoard* board = nullptr;
    engine::AudioSource* source = nullptr;
};

// Walks four rounds by calling newRound directly, without playing any of them, and compares each
// shape's place in the row with its outline's.
TEST_F(PuzzleTest, RoundsHaveThreeFourThenFiveShapesEachBelowItsOutlineInAnotherOrder) {
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(board->round(), round);
        const auto shapes = board->roundShapes();
        // Gives 3, 4, 5 and then 3 again for rounds 1 to 4; the fourth round is there to prove
        // that the count wraps around.
        ASSERT_EQ(shapes.size(), std::size_t(3 + (round - 1) % 3));
        std::vector<float> outlineXs, shapeXs;
        // All five are checked, not just the round's own, so a shape or outline left visible from
        // an earlier round fails here.
        for (std::size_t i = 0; i < 5; ++i) {
            const bool used = std::find(shapes.begin(), shapes.end(), int(i)) != shapes.end();
            EXPECT_EQ(board->shapes[i]->gameObject().activeSelf(), used);
            EXPECT_EQ(board->outlines[i]->gameObject().activeSelf(), used);
        }
        bool sameOrder = true;
        for (int s : shapes) {
            EXPECT_FLOAT_EQ(outline(s).y, 70.0f);
            EXPECT_FLOAT_EQ(board->homeOf(s).y, 20.0f);
            // Stays true only while every shape sits straight below its outline; a single one out
            // of line is enough to pass.
            sameOrder = sameOrder && std::abs(outline(s).x - board->homeOf(s).x) < 1e-3f;
        }
        EXPECT_FALSE(sameOrder) << "no shape round is solved by dragging straight up";
        board->newRound();
    }
}

// Takes one shape through each outcome of a release in turn. The order matters: the glide back
// must finish before the same shape is dragged again from its home.
TEST_F(PuzzleTest, AShapeLetGoNearItsOutlineSnapsInElsewhereItGlidesBack) {
    runFor(0.4); // the shapes have grown in
    const int s = board->roundShapes()[0];
    const glm::vec2 home = at(s);

    // Let go halfway: it glides back to its place in the row.
    drag(home, (home + outline(s)) * 0.5f);
    // Halfway between rows 50 apart is at least 25 from the outline, well beyond the snap distance
    // of 10.
    EXPECT_EQ(board->placed(), 0);
    // The clip left on the board's source shows which sound was chosen last.
    EXPECT_EQ(source->clip, board->audioClipBack);
    runFor(PuzzleBoard::kGlideSeconds + 0.05);
    EXPECT_NEAR(glm::distance(at(s), home), 0.0f, 1e-3f);

    // Let go a little off its outline: it snaps exactly into it, with the ding and sparkles.
    const auto bursts = board->sparkles->isPlaying();
    // Checked after the glide back, so it also proves that a missed drop makes no sparkles.
    EXPECT_FALSE(bursts);
    // The offset (6, -5) is about 7.8 long, inside the snap distance of 10 but far enough off to
    // show that the shape is pulled in.
    drag(home, outline(s) + glm::vec2(6.0f, -5.0f));
    EXPECT_EQ(board->placed(), 1);
    EXPECT_EQ(source->clip, board->audioClipSnap);
    EXPECT_TRUE(board->sparkles->isPlaying());
    EXPECT_EQ(glm::vec2(board->sparkles->transform().position()), outline(s));
    runFor(PuzzleBoard::kSnapSeconds + 0.05);
    EXPECT_NEAR(glm::distance(at(s), outline(s)), 0.0f, 1e-3f);

    // Placed, it stays: a finger on it moves nothing.
    drag(outline(s), outline(s) + glm::vec2(0.0f, -40.0f));
    EXPECT_NEAR(glm::distance(at(s), outline(s)), 0.0f, 1e-3f);
    EXPECT_EQ(board->placed(), 1);

    // Near another shape's outline is not near its own.
    const int t = board->roundShapes()[1];
    // The other outline is at least 30 away from this shape's own, so the drop counts as a miss
    // although it lands exactly on an outline.
    drag(at(t), outline(board->roundShapes()[2]));
    EXPECT_EQ(board->placed(), 1);
}

// Plays round 1 to its end and follows the clock from the last snap, through the celebration, into
// round 2.
TEST_F(PuzzleTest, WhenAllAreInACelebrationPlaysAndANewRoundBegins) {
    runFor(0.4);
    // This loop walks the board's own list, which a new round replaces. It ends about 0.2 s after
    // the last release, long before the 2 s celebration is over.
    for (int s : board->roundShapes()) {
        drag(at(s), outline(s));
        // Longer than the snap's 0.15 s, so each shape is at rest before the next drag.
        runFor(0.2);
    }
    EXPECT_EQ(board->placed(), 3);
    EXPECT_EQ(board->round(), 1);
    runFor(0.35);
    EXPECT_TRUE(board->celebration->isPlaying());
    EXPECT_EQ(source->clip, board->audioClipCelebrate);
    // Together with the 0.2 s and 0.35 s already run, this comes to about 2.25 s after the last
    // snap, just past the 2 s celebration.
    runFor(board->celebrationSeconds - 0.35 + 0.05);
    EXPECT_EQ(board->round(), 2);
    EXPECT_EQ(board->placed(), 0);
    EXPECT_EQ(board->roundShapes().size(), 4u);
    runFor(0.4);
    for (int s : board->roundShapes()) {
        EXPECT_NEAR(glm::distance(at(s), glm::vec2(board->homeOf(s))), 0.0f, 1e-3f);
        // Rounds of three and four drawn from five shapes share at least two, so shapes placed in
        // round 1 return here and must be touchable again.
        EXPECT_TRUE(board->shapes[std::size_t(s)]->getComponent<engine::Collider2D>()->enabled());
    }
}

} // namespace
