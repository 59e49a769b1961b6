#include <gtest/gtest.h>

#include "engine/tween_bindings/audio_tweens.h"
#include "engine/tween_bindings/label_tweens.h"
#include "engine/tween_bindings/sprite_tweens.h"
#include "tween_fixture.h"

using namespace engine;
using tween_test::TweenFixture;

namespace {

using BindingsTest = TweenFixture;

// The guitar's tremolo: every key's pitch to 0.8 over 0.2 s, 2 yoyo loops, default curve.
TEST_F(BindingsTest, TremoloBendsThePitchDownAndBackToItsStart) {
    auto* source = world.createObject("key")->addComponent<AudioSource>();
    source->playOnAwake = false;
    source->pitch = 1.1f;
    TweenHandle h = tween::pitchTo(*source, 0.8f, 0.2f).setLoops(2, LoopKind::Yoyo);
    world.stepFrames(1, 1.0 / 60.0); // made between frames: advancing from this frame on
    EXPECT_LT(source->pitch, 1.1f);
    world.stepFrames(11, 1.0 / 60.0); // 0.2 s: the bottom of the bend
    EXPECT_NEAR(source->pitch, 0.8f, 1e-5f);
    world.stepFrames(6, 1.0 / 60.0); // on the way back, out-quad run backwards
    EXPECT_NEAR(source->pitch, 0.8f + 0.3f * 0.25f, 1e-4f);
    world.stepFrames(6, 1.0 / 60.0); // 0.4 s
    EXPECT_FLOAT_EQ(source->pitch, 1.1f);
    EXPECT_FALSE(h.isActive());
}

TEST_F(BindingsTest, VolumeAndColourAndAlpha) {
    GameObject* o = world.createObject("o");
    auto* source = o->addComponent<AudioSource>();
    source->playOnAwake = false;
    auto* sprite = o->addComponent<SpriteRenderer>();
    sprite->setColor({1, 0.5f, 0, 1});
    tween::volumeTo(*source, 0.0f, 1.0f).setEase(Ease::Linear);
    tween::colorTo(*sprite, Color{0, 0, 1, 0.5f}, 1.0f).setEase(Ease::Linear);
    frames(2);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_EQ(sprite->color(), (Color{0.5f, 0.25f, 0.5f, 0.75f}));
    frames(2);
    tween::fadeTo(*sprite, 1.0f, 1.0f).setEase(Ease::Linear);
    sprite->setColor({1, 1, 1, 0}); // read at the tween's first update, in the next frame
    frames(2);
    EXPECT_EQ(sprite->color(), (Color{1, 1, 1, 0.5f}));
}

// The loading screen's text fades to opaque black over 1 s with the default curve.
TEST_F(BindingsTest, LabelColours) {
    GameObject* o = world.createObject("LoadingText");
    auto* label = o->addComponent<Label>();
    auto* worldLabel = world.createObject("sign")->addComponent<WorldLabel>();
    label->setColor({1, 1, 1, 0});
    tween::colorTo(*label, Color::black(), 1.0f);
    tween::colorTo(*worldLabel, Color::clear(), 1.0f).setEase(Ease::Linear);
    frames(2); // half-way: out-quad gives 0.75 of the change
    EXPECT_EQ(label->color(), (Color{0.25f, 0.25f, 0.25f, 0.75f}));
    EXPECT_EQ(worldLabel->color(), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    frames(2);
    EXPECT_EQ(label->color(), Color::black());
}

TEST_F(BindingsTest, DestroyedComponentStopsItsTweens) {
    GameObject* o = world.createObject("o");
    auto* sprite = o->addComponent<SpriteRenderer>();
    TweenHandle h = tween::colorTo(*sprite, Color::black(), 1.0f).onComplete(note("done"));
    frames(1);
    world.destroy(sprite);
    frames(8);
    EXPECT_FALSE(h.isActive());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tween::killTweensOf(*sprite), 0);
}

} // namespace
