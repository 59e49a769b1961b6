// Camera motion: following with look-ahead and a floor, the player search, the shake, and
// parallax rows that stay gapless while they wrap.
#include <algorithm>

#include <gtest/gtest.h>

#include "camera_world.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "src/camera/follow_camera.h"
#include "src/camera/parallax.h"

namespace {

using camtest::CameraWorld;
using Helpers::CameraShake;
using Helpers::FollowCamera;
using Helpers::Parallax;

constexpr double dt = 1.0 / 60.0;

// The runner moves 0.2 units a frame, then stands for one second, in which a lead of 3 shrinks by
// 0.5 to 2.5. The first frame passes with the runner at rest, so the movement being checked starts
// after it.
TEST(FollowCameraTest, LeadsAMovingTargetAndLetsTheLeadShrinkWhenItStops) {
    CameraWorld w;
    engine::GameObject* runner = w.world.createObject("Runner");
    auto* follow = w.camera->gameObject().addComponent<FollowCamera>();
    follow->target = &runner->transform();
    w.frames(1);
    for (int i = 0; i < 30; ++i) {
        runner->transform().setPosition(runner->transform().position() + glm::vec3(0.2f, 0, 0));
        w.frames(1);
        // An exact comparison from the first moving frame on: the lead takes its full length at
        // once instead of easing in.
        EXPECT_EQ(follow->lookAheadPos(), glm::vec3(3, 0, 0)) << "frame " << i;
    }
    // Stopped: the lead shrinks by 0.5 units per second.
    w.frames(60);
    EXPECT_NEAR(follow->lookAheadPos().x, 2.5f, 1e-3f);
    // Six seconds could take off 3 units, more than the 2.5 left, so this also checks that the
    // lead ends at exactly zero and does not swing to the other side.
    w.frames(60 * 6);
    EXPECT_EQ(follow->lookAheadPos(), glm::vec3(0));
    // A target moving left leads to the left; the camera keeps its distance in z.
    runner->transform().setPosition(runner->transform().position() - glm::vec3(0.5f, 0, 0));
    w.frames(1);
    EXPECT_EQ(follow->lookAheadPos(), glm::vec3(-3, 0, 0));
    EXPECT_FLOAT_EQ(w.camera->transform().position().z, -10.0f);
}

// The target lies at y = -5, well under the floor, so the camera has to run into the limit of -1
// on its way down while x is free to settle on 4.
TEST(FollowCameraTest, ConvergesOnTheTargetAndNeverSinksBelowTheFloor) {
    CameraWorld w;
    engine::GameObject* runner = w.world.createObject("Runner");
    runner->transform().setPosition({4, -5, 0});
    auto* follow = w.camera->gameObject().addComponent<FollowCamera>();
    follow->target = &runner->transform();
    float lowest = 0;
    for (int i = 0; i < 600; ++i) {
        w.frames(1);
        // The minimum is taken over all 600 frames, so a brief dip under the floor is caught even
        // if the final position is right. Comparing it with exactly -1 also proves that the floor
        // was reached.
        lowest = std::min(lowest, w.camera->transform().position().y);
    }
    EXPECT_EQ(lowest, -1.0f);
    EXPECT_NEAR(w.camera->transform().position().x, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(w.camera->transform().position().z, -10.0f);

    follow->reset();
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(0, 0, -10));
    EXPECT_FALSE(follow->follow);
    // The target moves far from the reset position, so a camera that still followed would visibly
    // leave it within the 30 frames.
    runner->transform().setPosition({9, 9, 0});
    w.frames(30);
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(0, 0, -10)) << "reset stops the following";
}

// The player appears just after the first search has missed it. Half a second after 1/60 s is
// 31/60 s: frame 28 is still before the second search and frame 32 is just past it, which pins the
// interval from both sides.
TEST(FollowCameraTest, WithoutATargetSearchesForThePlayerTwiceASecond) {
    CameraWorld w;
    auto* follow = w.camera->gameObject().addComponent<FollowCamera>();
    w.frames(3); // searched at t = 1/60: nothing; next search at t = 0.5167
    engine::GameObject* player = w.world.createObject("Lamb");
    player->setTag("Player");
    player->transform().setPosition({2, 0, 0});
    w.frames(25); // t = 0.4667
    EXPECT_FALSE(follow->target);
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(0, 0, -10)) << "still while searching";
    w.frames(4); // t = 0.5333
    EXPECT_EQ(follow->target.get(), &player->transform());
    w.frames(120);
    EXPECT_GT(w.camera->transform().position().x, 1.5f);
}

// The camera rests at (1, 2, -10) rather than at the world's default place, so a shake that
// returned to a fixed position would fail. The fixed seed makes the jitter repeatable, which the
// count of moved frames relies on.
TEST(CameraShakeTest, JittersWithinItsAmountAndReturnsExactlyToRest) {
    CameraWorld w;
    engine::Random::seed(3);
    w.camera->transform().setPosition({1, 2, -10});
    auto* shake = w.camera->gameObject().addComponent<CameraShake>();
    w.frames(1);
    shake->initShake(0.5f, 1.0f);
    int moved = 0;
    for (int i = 0; i < 59; ++i) {
        w.frames(1);
        const glm::vec3 off = w.camera->transform().position() - glm::vec3(1, 2, -10);
        EXPECT_LE(glm::length(off), 0.5f + 1e-5f);
        moved += glm::length(off) > 0.01f;
        // A second hit during the shake keeps the rest position.
        if (i == 20) shake->initShake(0.5f, 1.0f);
    }
    EXPECT_GT(moved, 40);
    w.frames(15);
    // The second hit comes after 21 frames, so 38 of its 60 frames have run when the loop ends and
    // 53 at this point. Ten more make 63, past its end. Without the renewal the first shake would
    // have ended long before, at frame 60.
    EXPECT_TRUE(shake->shakeIsActive()) << "the second hit renewed the budget";
    w.frames(10);
    EXPECT_FALSE(shake->shakeIsActive());
    // Had the second hit taken the jittered position as the new rest position, the camera would
    // end slightly off and this exact comparison would fail.
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(1, 2, -10));
    EXPECT_EQ(shake->shakeDuration, 0.0f);
}

// A 10 x 5 unit view (200 x 100 screen, orthographic size 2.5) centred on the origin.
struct ParallaxWorld : CameraWorld {
    ParallaxWorld() : CameraWorld(200, 100) { camera->orthographicSize = 2.5f; }
};

// The positions keep the order of tiles(), so an index means the same tile from frame to frame
// until a caller sorts the result.
std::vector<float> tileXs(const Parallax& p) {
    std::vector<float> xs;
    for (auto& t : p.tiles()) xs.push_back(t->transform().position().x);
    return xs;
}

TEST(ParallaxTest, CompleteRowTilesTheViewAndStaysGaplessWhileWrapping) {
    ParallaxWorld w;
    engine::SpriteRenderer* hills = w.sprite("Hills", 4, 1, {0, -2, 0});
    auto* p = hills->gameObject().addComponent<Parallax>();
    p->parallaxType = Parallax::ParallaxType::complete;
    p->velocity = 6.0f;
    // The view reaches 5 units to each side and half a tile is 2, so a tile is just out of sight
    // at 7 and at -7. Three tiles of 4 units span the 10 unit view, and the fourth keeps it
    // covered while the row slides.
    EXPECT_EQ(p->quantity(), 4);
    EXPECT_FLOAT_EQ(p->originPosition(), 7.0f);
    EXPECT_FLOAT_EQ(p->limitPosition(), -7.0f);
    w.frames(1);
    ASSERT_EQ(p->tiles().size(), 4u);
    EXPECT_FALSE(hills->enabled()) << "the source is hidden; its copies draw";
    for (auto& t : p->tiles()) {
        // A copy that kept its own Parallax would scroll by itself and build a row of its own.
        EXPECT_EQ(t->getComponent<Parallax>(), nullptr);
        EXPECT_TRUE(t->getComponent<engine::SpriteRenderer>()->enabled());
        EXPECT_FLOAT_EQ(t->transform().position().y, -2.0f);
    }
    // Placed at the origin and one tile further left each; then moved this frame.
    const std::vector<float> first = tileXs(*p);
    EXPECT_NEAR(first[0] - first[1], 4.0f, 1e-4f);
    EXPECT_NEAR(first[0], 7.0f - 6.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(first[3], -5.0f - 0.1f, 1e-4f);

    // Tile 3 leaves first and is put right of tile 0, then tile 2 right of tile 3, ...
    std::vector<int> wrapOrder;
    std::vector<float> before = first;
    for (int f = 0; f < 600; ++f) {
        w.frames(1);
        std::vector<float> xs = tileXs(*p);
        // The row moves left, so an x that grows can only be a wrap. This needs the positions in
        // tile order, which is why they are saved in before ahead of the sort below.
        for (int i = 0; i < 4; ++i)
            if (xs[i] > before[i]) wrapOrder.push_back(i);
        before = xs;
        std::sort(xs.begin(), xs.end());
        for (int i = 1; i < 4; ++i) ASSERT_NEAR(xs[i] - xs[i - 1], 4.0f, 1e-3f) << "frame " << f;
        ASSERT_LE(xs.front() - 2.0f, -5.0f) << "left edge covered, frame " << f;
        ASSERT_GE(xs.back() + 2.0f, 5.0f) << "right edge covered, frame " << f;
    }
    ASSERT_GE(wrapOrder.size(), 8u);
    const std::vector<int> expected{3, 2, 1, 0, 3, 2, 1, 0};
    EXPECT_EQ(std::vector<int>(wrapOrder.begin(), wrapOrder.begin() + 8), expected);
}

// Tiles of 4 x 4 give the same sums on both axes: 5 + 2 = 7 along x and 2.5 + 2 = 4.5 along y,
// with the signs swapped in reverse. Along y two tiles cover the 5 unit view and a third is the
// spare.
TEST(ParallaxTest, RowsAlongYAndInReverse) {
    struct Case {
        Parallax::ParallaxOrientation orientation;
        bool reverse;
        float origin, limit;
        int quantity;
    };
    const Case cases[] = {
        {Parallax::ParallaxOrientation::X, true, -7.0f, 7.0f, 4},
        {Parallax::ParallaxOrientation::Y, false, 4.5f, -4.5f, 3},
        {Parallax::ParallaxOrientation::Y, true, -4.5f, 4.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << static_cast<int>(c.orientation) << " reverse " << c.reverse);
        ParallaxWorld w;
        engine::SpriteRenderer* clouds = w.sprite("Clouds", 4, 4);
        engine::GameObject& o = clouds->gameObject();
        // Fields are set before the creation step, as a scene file sets them.
        o.setActive(false);
        auto* p = o.addComponent<Parallax>();
        p->parallaxOrientation = c.orientation;
        p->parallaxType = Parallax::ParallaxType::complete;
        p->reverse = c.reverse;
        p->velocity = 5.0f;
        o.setActive(true);
        EXPECT_EQ(p->quantity(), c.quantity);
        EXPECT_FLOAT_EQ(p->originPosition(), c.origin);
        EXPECT_FLOAT_EQ(p->limitPosition(), c.limit);
        const bool onX = c.orientation == Parallax::ParallaxOrientation::X;
        const float half = onX ? 5.0f : 2.5f;
        // 300 frames at 5 units per second are 25 units, more than the 16 of the x row or the 12
        // of the y rows, so the checks run across wraps of every tile.
        for (int f = 0; f < 300; ++f) {
            w.frames(1);
            std::vector<float> v;
            for (auto& t : p->tiles()) v.push_back(onX ? t->transform().position().x : t->transform().position().y);
            std::sort(v.begin(), v.end());
            for (std::size_t i = 1; i < v.size(); ++i) ASSERT_NEAR(v[i] - v[i - 1], 4.0f, 1e-3f) << "frame " << f;
            ASSERT_LE(v.front() - 2.0f, -half);
            ASSERT_GE(v.back() + 2.0f, half);
        }
    }
}

// The sun is 2 units wide, so its origin is 5 + 1 = 6 and its limit -6. It starts from x = 0,
// where it was placed, and not from the origin, so 60 steps of 0.1 bring it to the limit.
TEST(ParallaxTest, SimpleWithoutRestartCrossesOnceAndStopsAtTheOrigin) {
    ParallaxWorld w;
    engine::SpriteRenderer* sun = w.sprite("Sun", 2, 2);
    engine::GameObject& o = sun->gameObject();
    o.setActive(false);
    auto* p = o.addComponent<Parallax>();
    p->autorestart = false;
    p->velocity = 6.0f;
    o.setActive(true);
    w.frames(1);
    EXPECT_EQ(p->getState(), Parallax::MOVE);
    EXPECT_TRUE(sun->enabled());
    w.frames(59); // 1 s: x = -6, the limit
    EXPECT_EQ(p->getState(), Parallax::MOVE);
    w.frames(2);
    EXPECT_EQ(p->getState(), Parallax::STOP);
    const float x = o.transform().position().x;
    EXPECT_NEAR(x, 6.0f - 0.1f, 1e-4f) << "jumped to the origin and made that frame's step";
    w.frames(10);
    EXPECT_EQ(o.transform().position().x, x);
    p->play();
    w.frames(1);
    EXPECT_LT(o.transform().position().x, x);
    p->stop();
    // The state is compared with a bare number here, so the numbering of the states is part of
    // what is tested.
    EXPECT_EQ(p->getState(), 1);
}

TEST(ParallaxTest, AnUnknownOrientationIsLoggedAndNothingScrolls) {
    ParallaxWorld w;
    engine::SpriteRenderer* s = w.sprite("Odd", 2, 2);
    engine::GameObject& o = s->gameObject();
    o.setActive(false);
    auto* p = o.addComponent<Parallax>();
    p->parallaxOrientation = static_cast<Parallax::ParallaxOrientation>(2);
    // The capture has to exist before the object is activated, because the error is logged during
    // activation.
    engine::LogCapture log;
    o.setActive(true);
    EXPECT_EQ(log.errors("Select orientation"), 1u);
    w.frames(10);
    EXPECT_EQ(o.transform().position(), glm::vec3(0));
}

} // namespace
