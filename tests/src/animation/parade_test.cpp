// The parade: walkers placed just beyond the right edge of the view each time it opens, set
// off one after another, and going round again from that same spot.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "src/animation/parade.h"
#include "src/animation/procedural_motion.h"

namespace {

// Runs a two-walker parade in a world with a camera and checks where the walkers stand and when
// they start. ParadeRig builds the scene inactive; a test opens it by activating the root, then
// steps frames with seconds() and reads x() and isPlaying(). The parade decides the starting place
// and the turn of each walker, while FollowPoints carries the walker along and brings it round.
// Both tests rest on the same start, x = 10.9.
constexpr double kFrame = 1.0 / 60.0;

struct ParadeRig {
    engine::World world;
    engine::GameObject* root = nullptr;
    Parade* parade = nullptr;
    std::vector<FollowPoints*> walkers;

    ParadeRig() {
        engine::ServiceOptions services;
        services.screenWidth = 890; // orthographic size 5: the right edge at x = 8.9
        services.screenHeight = 500;
        engine::addDefaultServices(world, std::move(services));
        auto* cam = world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->orthographicSize = 5;

        root = world.createObject("Runner");
        root->setActive(false);
        for (const char* name : {"lamb", "duck"}) {
            auto* from = world.createObject(std::string(name) + "_from");
            from->transform().setParent(&root->transform());
            auto* to = world.createObject(std::string(name) + "_to");
            to->transform().setParent(&root->transform());
            to->transform().setPosition({-11, -2, 0});
            auto* walker = world.createObject(name);
            walker->transform().setParent(&root->transform());
            // Starts well inside the view, so a walker found at 10.9 can only have been put there
            // by the parade.
            walker->transform().setPosition({-3, -2, 0});
            // 200 pixels at 100 per unit: two units wide, so placed at 8.9 + 2.
            walker->addComponent<engine::SpriteRenderer>()->setSprite(
                engine::Sprite::create(engine::Texture::solid(200, 50, 255, 255, 255, 255)));
            auto* follow = walker->addComponent<FollowPoints>();
            follow->points = {from, to};
            follow->typeTravel = FollowPoints::TypeTravel::Restart;
            follow->followWithAngle = false;
            // The parade has to start each walker in turn; playing on awake would set both off
            // together.
            follow->playOnAwake = false;
            follow->speed = 6; // 0.1 unit per frame
            walkers.push_back(follow);
        }
        parade = root->addComponent<Parade>();
        parade->walkers = {walkers[0], walkers[1]};
        parade->spacing = 1.0f;
    }
    float x(int i) const { return walkers[static_cast<std::size_t>(i)]->transform().position().x; }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so seconds(kFrame) is one step and seconds(0.6)
        // is 36.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.step(kFrame);
    }
};

TEST(Parade, WalkersSetOffOneAfterAnotherFromJustBeyondTheRightEdgeAndComeRoundThere) {
    ParadeRig rig;
    rig.root->setActive(true);
    rig.seconds(kFrame);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(rig.x(i), 10.9f, 1e-3) << i;
    EXPECT_TRUE(rig.walkers[0]->isPlaying());
    EXPECT_FALSE(rig.walkers[1]->isPlaying());
    rig.seconds(0.5);
    EXPECT_LT(rig.x(0), 10.0f);
    EXPECT_NEAR(rig.x(1), 10.9f, 1e-3) << "waits its turn";
    // That makes 67 frames since opening, just past the one-second spacing, so the second walker
    // has only begun to move.
    rig.seconds(0.6);
    EXPECT_TRUE(rig.walkers[1]->isPlaying());
    EXPECT_LT(rig.x(1), 10.9f);
    EXPECT_NEAR(rig.walkers[0]->points[0]->transform().position().x, 10.9f, 1e-3) << "its first way-point moved there";
    // A lap is 21.9 units (3.65 s): the lamb starts over just beyond the right edge.
    float lowest = rig.x(0), jumpedTo = 0;
    for (int i = 0; i < 4 * 60 && jumpedTo == 0; ++i) {
        const float before = rig.x(0);
        rig.world.step(kFrame);
        // A walker heading left only loses x, so the first gain is the jump back to the start.
        // Four seconds are enough for the 3.65 second lap.
        if (rig.x(0) > before) jumpedTo = rig.x(0);
        lowest = std::min(lowest, rig.x(0));
    }
    // The step that reaches -11 also jumps, so the lowest x seen can be up to one step, 0.1, short
    // of the end.
    EXPECT_LT(lowest, -10.8f) << "walked out on the left first";
    EXPECT_NEAR(jumpedTo, 10.9f, 1e-3);
}

TEST(Parade, OpeningAgainPlacesEveryWalkerAtTheRightEdgeAtOnce) {
    ParadeRig rig;
    rig.root->setActive(true);
    rig.seconds(2.0);
    rig.root->setActive(false);
    rig.root->setActive(true);
    // No frame has run since the root was activated again, so the placing must happen during
    // activation itself, and the walkers, both under way after two seconds, must have been
    // stopped.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(rig.x(i), 10.9f, 1e-3) << i;
        EXPECT_FALSE(rig.walkers[static_cast<std::size_t>(i)]->isPlaying()) << i;
    }
    rig.seconds(kFrame);
    EXPECT_TRUE(rig.walkers[0]->isPlaying());
    EXPECT_FALSE(rig.walkers[1]->isPlaying());
    rig.seconds(0.5);
    EXPECT_LT(rig.x(0), 10.0f) << "walks in again towards the left end";
    EXPECT_NEAR(rig.x(1), 10.9f, 1e-3);
}

} // namespace
