/*
 * Exercises a burst particle component by stepping a world frame by frame and reading back its
 * particles, bounds, colours and, at the end, pixels. Most cases call make(), adjust the settings,
 * then play() and stepFrames(), so time is counted in frames of 1/60 s. The frame in which play()
 * was called does not age the burst, so t seconds of flight take 60t + 1 frames. The drawing case
 * builds its own world instead, because it needs a camera and a headless display.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/allocation_counter.h"

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/register.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"

using namespace engine;

namespace {

class Particles : public ::testing::Test {
protected:
    // Each call adds another object to the same world, so systems from earlier calls are stepped
    // along with the new one. The settings are assigned after addComponent(), which is why the
    // play-on-awake case builds its object by hand inside a batch.
    ParticleSystem* make(int burst = 10, float lifetime = 1.0f) {
        auto* o = world.createObject("Burst");
        auto* p = o->addComponent<ParticleSystem>();
        p->burstCount = burst;
        p->lifetime = lifetime;
        return p;
    }
    World world;
};

TEST_F(Particles, IsPlayingUntilTheLastParticleDies) {
    for (float lifetime : {0.5f, 1.0f}) {
        auto* p = make(12, lifetime);
        world.stepFrames(1);
        EXPECT_FALSE(p->isPlaying()) << "nothing plays by itself";
        p->play();
        EXPECT_TRUE(p->isPlaying());
        EXPECT_EQ(p->particles().size(), 12u);
        // For 0.5 s this is 30 frames. After 28 the burst is still alive; 3 more make 31, which is
        // the 30 ageing frames plus the first one that does not age.
        const int frames = static_cast<int>(std::lround(lifetime * 60));
        world.stepFrames(frames - 2);
        EXPECT_TRUE(p->isPlaying()) << lifetime;
        world.stepFrames(3);
        EXPECT_FALSE(p->isPlaying()) << lifetime;
        EXPECT_TRUE(p->particles().empty());
    }
}

TEST_F(Particles, PlayRestartsTheBurstWhereTheObjectIsNow) {
    auto* p = make(8, 1.0f);
    p->spread = 0;
    p->speedMin = p->speedMax = 0;
    p->play();
    // 40 of the 60 frames of one lifetime, so the first burst is still alive at the second play().
    // Finding 8 particles afterwards, not 16, shows that the old ones are replaced.
    world.stepFrames(40);
    p->transform().setPosition({3, -2, 1});
    p->play();
    ASSERT_EQ(p->particles().size(), 8u);
    for (const auto& q : p->particles()) {
        EXPECT_EQ(q.age, 0.0f);
        EXPECT_EQ(q.position, glm::vec2(3, -2));
    }
    // Counted from the first play() this is frame 80, past the 60 of one lifetime, so the system
    // can only be playing if the ages started again from zero.
    world.stepFrames(40);
    EXPECT_TRUE(p->isPlaying()) << "the restarted burst lives its full lifetime";
    EXPECT_NEAR(p->particles().front().age, 40.0f / 60.0f - 1.0f / 60.0f, 1e-4)
        << "the frame of the press draws the burst where it was thrown";
    p->stop();
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(Particles, FlyWithinTheSpreadAndFall) {
    auto* p = make(50, 2.0f);
    p->direction = 0;
    // The spread is the whole cone, centred on the direction: 90 degrees around 0 allows 45 to
    // either side. The small tolerances below absorb rounding in the trigonometry.
    p->spread = 90;
    p->speedMin = 1;
    p->speedMax = 3;
    p->play();
    for (const auto& q : p->particles()) {
        float angle = glm::degrees(std::atan2(q.velocity.y, q.velocity.x));
        float speed = glm::length(q.velocity);
        EXPECT_LE(std::fabs(angle), 45.0f + 1e-3f);
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
    }

    // The direction keeps its default here, and the checks below rely on that being straight up.
    auto* up = make(1, 2.0f);
    up->spread = 0;
    up->speedMin = up->speedMax = 2;
    up->gravity = {0, -2};
    up->play();
    world.stepFrames(31); // the press frame, then 0.5 s of flight
    const auto& q = up->particles().front();
    EXPECT_NEAR(q.position.x, 0.0f, 1e-4);
    // The formula gives 1 - 0.25 = 0.75. Moving in 30 separate steps can differ from it by about
    // 0.008, hence the wider tolerance; the velocity, 2 - 2 * 0.5 = 1, has no such error.
    EXPECT_NEAR(q.position.y, 2 * 0.5 - 0.5 * 2 * 0.25, 0.02) << "thrown up at 2 u/s, falling at 2 u/s²";
    EXPECT_NEAR(q.velocity.y, 1.0f, 1e-3);
}

TEST_F(Particles, ASeededRunRepeats) {
    auto* p = make(20, 1.0f);
    auto shot = [&] {
        // The seed has to be set right before play(): any other draw in between would shift the
        // sequence. With equal draws and equal steps the results match exactly, so no tolerance is
        // used.
        Random::seed(1234);
        p->play();
        world.stepFrames(10);
        return p->particles();
    };
    auto a = shot();
    auto b = shot();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
    }
}

TEST_F(Particles, ColourAndSizeChangeOverTheLife) {
    auto* p = make(1, 2.0f);
    p->startColor = {1.0f, 0.5f, 0.0f, 1.0f};
    p->colorOverLifeStart = {1, 1, 1, 1};
    p->colorOverLifeEnd = {0, 1, 1, 0};
    p->startSize = 0.5f;
    p->sizeOverLifeStart = 1.0f;
    p->sizeOverLifeEnd = 3.0f;
    EXPECT_EQ(p->colorAt(0), (Color{1.0f, 0.5f, 0.0f, 1.0f}));
    // The argument is an age in seconds, not a fraction. 1 s of a 2 s life is halfway, where the
    // ramp is {0.5, 1, 1, 0.5}; multiplied by the start colour this gives {0.5, 0.5, 0, 0.5}.
    EXPECT_EQ(p->colorAt(1.0f), (Color{0.5f, 0.5f, 0.0f, 0.5f}));
    EXPECT_EQ(p->colorAt(5.0f), (Color{0.0f, 0.5f, 0.0f, 0.0f})) << "held at the end value";
    EXPECT_FLOAT_EQ(p->sizeAt(0), 0.5f);
    // Size is the start size times its own ramp: halfway between 1 and 3 is 2, and 0.5 * 2 = 1. At
    // the end it is 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(p->sizeAt(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(p->sizeAt(2.0f), 1.5f);
}

TEST_F(Particles, PlayAllocatesNothing) {
    auto* p = make(200, 1.0f);
    // This frame gives the pool its room for 200 particles before counting starts. Object creation
    // stays outside the counted stretch for the same reason.
    world.stepFrames(1);
    allocation_counter::start();
    for (int i = 0; i < 5; ++i) {
        p->play();
        p->play();
        p->stop();
        p->play();
    }
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_EQ(p->particles().size(), 200u);

    // A pool that grows in code between frames is resized at the end of the frame.
    p->burstCount = 400;
    world.stepFrames(1);
    allocation_counter::start();
    p->play();
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_EQ(p->particles().size(), 400u);
}

TEST_F(Particles, DisabledSystemsDoNotPlay) {
    auto* p = make(5, 1.0f);
    p->play();
    p->setEnabled(false);
    EXPECT_FALSE(p->isPlaying()) << "disabling ends the burst";
    p->play();
    EXPECT_FALSE(p->isPlaying());
    // Enabled again, so that the inactive object alone has to hold play() back.
    p->setEnabled(true);
    p->gameObject().setActive(false);
    p->play();
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(Particles, PlayOnAwakeAndDegenerateSettings) {
    // The batch holds the object's start-up back until endBatch(), so both fields are set before
    // playOnAwake is acted on. The burst is then running without a single frame.
    world.beginBatch();
    auto* p = world.createObject("Auto")->addComponent<ParticleSystem>();
    p->playOnAwake = true;
    p->burstCount = 3;
    world.endBatch();
    EXPECT_TRUE(p->isPlaying());

    struct Case {
        int burst;
        float lifetime;
    } cases[] = {{0, 1.0f}, {-4, 1.0f}, {5, 0.0f}, {5, -1.0f}};
    // A count or lifetime of zero or below gives no burst at all. The frame after each play()
    // shows that such a system can also be stepped.
    for (const auto& c : cases) {
        auto* q = make(c.burst, c.lifetime);
        q->play();
        EXPECT_FALSE(q->isPlaying()) << c.burst << " " << c.lifetime;
        world.stepFrames(1);
    }
}

TEST_F(Particles, BurstCountIsLimited) {
    registerParticleTypes();
    const FieldInfo* field = TypeRegistry::instance().find("ParticleSystem")->field("burstCount");
    auto* p = make(5);
    // One below the range, one above it, and the largest int. The setter returns false with a
    // message and leaves the field untouched.
    for (int refused : {-1, ParticleSystem::maxBurstCount + 1, 2147483647}) {
        std::string error;
        EXPECT_FALSE(field->set(*p, Value(refused), error)) << refused;
        EXPECT_EQ(error, fmt::format("{} is not in 0..{}", refused, ParticleSystem::maxBurstCount));
    }
    EXPECT_EQ(p->burstCount, 5) << "left as it was";

    // Set in code: the burst is thrown at the limit, with one message however often it plays.
    LogCapture log;
    // A plain assignment bypasses the range check of the registered field, so the limit has to
    // hold when the burst is thrown.
    p->burstCount = 2147483647;
    for (int i = 0; i < 3; ++i) {
        p->play();
        world.stepFrames(1);
        EXPECT_EQ(p->particles().size(), static_cast<std::size_t>(ParticleSystem::maxBurstCount));
    }
    EXPECT_EQ(log.errors("above the limit"), 1u);
    // The filtered count above finds the message; this one shows that nothing else was logged as
    // an error.
    EXPECT_EQ(log.errors(), 1u);
}

TEST_F(Particles, BoundsCoverTheBurst) {
    auto* p = make(2, 1.0f);
    p->transform().setPosition({1, 1, 0});
    // Without particles the bounds shrink to a point at the object's position.
    EXPECT_EQ(p->worldBounds().center, glm::vec3(1, 1, 0));
    EXPECT_EQ(p->worldBounds().extents, glm::vec3(0));
    p->direction = 0;
    p->spread = 0;
    p->speedMin = p->speedMax = 6;
    p->startSize = 0.5f;
    p->play();
    // Half a second of flight at 6 u/s carries both particles from x = 1 to x = 4. They share one
    // path, so the extent is only half the size, 0.25. The y check also relies on the default
    // gravity not pulling them down.
    world.stepFrames(31);
    Bounds b = p->worldBounds();
    EXPECT_NEAR(b.center.x, 4.0f, 0.01);
    EXPECT_NEAR(b.extents.x, 0.25f, 0.01);
    EXPECT_NEAR(b.center.y, 1.0f, 0.01);
}

TEST_F(Particles, RegisteredWithTheRendererFields) {
    registerParticleTypes();
    const TypeInfo* type = TypeRegistry::instance().find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is("Renderer"));
    // Names are looked up as strings, so a field renamed only in the class still compiles but
    // fails here.
    for (const char* f : {"burstCount", "lifetime", "speedMin", "speedMax", "direction", "spread", "gravity",
                          "startSize", "startColor", "colorOverLifeStart", "colorOverLifeEnd", "sizeOverLifeStart",
                          "sizeOverLifeEnd", "sprite", "playOnAwake", "sortingLayerName", "sortingOrder"})
        EXPECT_NE(type->field(f), nullptr) << f;
    EXPECT_NE(type->method("play"), nullptr);
    auto made = type->create();
    EXPECT_NE(dynamic_cast<ParticleSystem*>(made.get()), nullptr);
}

TEST(ParticleDrawing, DrawsEachParticleAsASpriteInWorldSpace) {
    World world;
    ServiceOptions services;
    services.display = HeadlessDisplay::create(200, 100);
    auto* render = addDefaultServices(world, std::move(services)).render;
    ASSERT_NE(render->display(), nullptr);
    auto* cam = world.createObject("Camera");
    cam->transform().setPosition({0, 0, -10});
    cam->setTag("MainCamera");
    // The view is 2 * 5 = 10 units high on 100 pixels. The camera looks at pixel (100, 50), so the
    // burst at (2, 1) lands on (120, 60).
    cam->addComponent<Camera>()->orthographicSize = 5; // 10 pixels per unit

    auto* p = world.createObject("Burst")->addComponent<ParticleSystem>();
    p->sprite = Sprite::create(Texture::solid(50, 50, 255, 0, 0));
    p->burstCount = 1;
    p->spread = 0;
    p->speedMin = p->speedMax = 0;
    p->startSize = 1.0f; // 10 pixels across
    // A white end value rules out a fade with age, so the red can be compared with exactly 255.
    p->colorOverLifeEnd = Color::white();
    p->transform().setPosition({2, 1, 0});
    world.stepFrames(1);
    EXPECT_EQ(render->readPixels().pixel(120, 60).r, 0) << "nothing before play";
    p->play();
    world.stepFrames(1);
    auto shot = render->readPixels();
    EXPECT_EQ(shot.pixel(120, 60).r, 255);
    EXPECT_EQ(shot.pixel(120, 60).g, 0);
    // The particle covers about x = 115 to 125, so 128 lies just outside. The size comes from
    // startSize; the texture's 50 pixels do not widen it.
    EXPECT_EQ(shot.pixel(128, 60).r, 0) << "one world unit wide, centred on the particle";
    EXPECT_EQ(shot.pixel(100, 50).r, 0);
}

} // namespace
