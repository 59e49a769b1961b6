/*
 * Checks the objects that exist for one sound or one particle burst and then remove themselves.
 * Each test builds its objects, steps once so that they start, triggers the effect and runs past
 * its length to see what is left. The clips are short generated tones, so a lifetime is a known
 * number of seconds. Handles are used where an object may vanish during the test, since they turn
 * false when it does; raw pointers are used only while the object is known to live.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "src/audio/one_shots.h"
#include "support/scene_world.h"

namespace {

using testing_support::tone;

class OneShotTest : public testing_support::SceneWorld {};

TEST_F(OneShotTest, AutoDestroyAudioOutlivesItsOwnerAndEndsWithItsSound) {
    engine::GameObject* owner = world->createObject("Button");
    auto* one = owner->addComponent<AutoDestroyAudio>();
    one->audioClip = tone("boing", 0.5f);
    step();
    // The sound object already exists after the first step, before anything is played, and lives
    // apart from its owner.
    engine::Handle<AutoDestroyAudioObject> sound = one->soundObject();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->gameObject().name(), "boing");
    EXPECT_EQ(sound->transform().parent(), nullptr) << "at the top of the scene";
    step(5);
    EXPECT_TRUE(sound) << "never played: it stays";

    one->Play();
    // Fetched before the owner is destroyed; it belongs to the sound object and stays valid as
    // long as that lives.
    engine::AudioSource* s = sound->audioSource();
    world->destroy(owner);
    step();
    EXPECT_TRUE(sound);
    EXPECT_TRUE(s->isPlaying());
    // With the step above, about 0.42 of the clip's 0.5 seconds have passed. The next 0.2 seconds
    // carry it past the end.
    run(0.4);
    EXPECT_TRUE(sound) << "plays to its end";
    run(0.2);
    EXPECT_FALSE(sound) << "gone in the first frame after the sound";
}

TEST_F(OneShotTest, AutoDestroyAudioDestroyStopsItAndThenDoesNothing) {
    auto* one = world->createObject("Button")->addComponent<AutoDestroyAudio>();
    one->audioClip = tone("boing", 2.0f);
    step();
    one->Play();
    step();
    AutoDestroyAudioObject* sound = one->soundObject();
    ASSERT_TRUE(sound && sound->audioSource()->isPlaying());
    one->destroy();
    // The reference is cleared at once, within the same frame. The source itself is looked for
    // only after further steps.
    EXPECT_EQ(one->soundObject(), nullptr);
    step();
    one->destroy(); // nothing left: nothing happens
    step();
    EXPECT_TRUE(world->componentsOf<engine::AudioSource>().empty());
}

TEST_F(OneShotTest, AutoDestroyAudioSoundsAtEveryPlayAfterItsSoundObjectHasGone) {
    auto* one = world->createObject("Button")->addComponent<AutoDestroyAudio>();
    one->audioClip = tone("boing", 0.2f);
    step();
    // The first round plays through the object made at the start. That one is gone after 0.3
    // seconds, so the later rounds pass only if Play() makes a new one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        one->Play();
        ASSERT_NE(one->soundObject(), nullptr);
        EXPECT_EQ(one->soundObject()->gameObject().name(), "boing");
        EXPECT_TRUE(one->soundObject()->audioSource()->isPlaying());
        run(0.3);
        EXPECT_EQ(one->soundObject(), nullptr) << "gone after its sound";
    }
    one->Play();
    // No frame passes between these three calls, so the old object is replaced while its removal
    // is still fresh. After the next step exactly one may remain.
    one->destroy();
    one->Play(); // after destroy() too
    ASSERT_NE(one->soundObject(), nullptr);
    EXPECT_TRUE(one->soundObject()->audioSource()->isPlaying());
    step();
    EXPECT_EQ(world->componentsOf<AutoDestroyAudioObject>().size(), 1u) << "one sound object at a time";
}

TEST_F(OneShotTest, AutoDestroyAudioWithoutAClipIsNoneAndGoesOnceAskedToPlay) {
    auto* one = world->createObject("Button")->addComponent<AutoDestroyAudio>();
    step();
    ASSERT_NE(one->soundObject(), nullptr);
    EXPECT_EQ(one->soundObject()->gameObject().name(), "none");
    // Without a clip nothing can sound, so the object counts as finished in the next frame. Until
    // asked to play, it stays.
    one->Play();
    step();
    EXPECT_EQ(one->soundObject(), nullptr);
}

TEST_F(OneShotTest, SoundTransitionIsHeardInTheNextSceneUntilItEnds) {
    // Declared outside the scene list, because the menu's builder fills it in when the scene is
    // loaded.
    engine::Handle<SoundTransition> st;
    sceneList({{"menu",
                [&](engine::World& w) {
                    engine::GameObject* canvas = w.createObject("Canvas");
                    // Placed under a canvas on purpose: to survive the change, the button must
                    // leave its parent, or the whole canvas would have to stay with it.
                    engine::GameObject* button = w.createObject("PlayButton", &canvas->transform());
                    st = button->addComponent<SoundTransition>();
                    st->sound = tone("click", 0.5f);
                }},
               {"game", [](engine::World& w) { w.createObject("Guitar"); }}});
    world->scenes().loadScene("menu");
    step(2);
    ASSERT_TRUE(st);
    ASSERT_NE(st->soundSource(), nullptr);
    EXPECT_FALSE(st->soundSource()->isPlaying());

    // This has to come before the load, because playSound() is what marks the object as
    // persistent.
    st->playSound();
    world->scenes().loadScene("game");
    step();
    EXPECT_EQ(activeScene(), "game");
    EXPECT_TRUE(st);
    EXPECT_TRUE(st->soundSource()->isPlaying()) << "not cut by the change";
    EXPECT_EQ(engine::GameObject::find("Canvas"), nullptr) << "only the sound's own object is kept";
    // Together with the step after the load, this passes the clip's 0.5 seconds, and the kept
    // object removes itself.
    run(0.5);
    EXPECT_FALSE(st);
}

TEST_F(OneShotTest, SoundTransitionWithoutAClipDoesNothingAndIsNotKept) {
    engine::Handle<SoundTransition> st;
    sceneList({{"menu", [&](engine::World& w) { st = w.createObject("Quiet")->addComponent<SoundTransition>(); }},
               {"game", [](engine::World&) {}}});
    world->scenes().loadScene("menu");
    step();
    st->playSound();
    // Without a clip no source is made and the object is not marked to be kept, so the scene
    // change destroys it like any other.
    EXPECT_EQ(st->soundSource(), nullptr);
    world->scenes().loadScene("game");
    step();
    EXPECT_FALSE(st);
}

TEST_F(OneShotTest, SoundTransitionSetSoundKeepsOneSilentSource) {
    auto* st = world->createObject("Late")->addComponent<SoundTransition>();
    step();
    // Each call puts its clip into the same source and does not start it. Adding a source per call
    // would leave three here.
    st->setSound(tone("a", 0.3f));
    st->setSound(tone("b", 0.3f));
    st->setSound(tone("c", 0.3f));
    EXPECT_EQ(st->gameObject().getComponents<engine::AudioSource>().size(), 1u);
    st->setSound(tone("b", 0.3f));
    EXPECT_EQ(st->soundSource()->clip->name(), "b");
    EXPECT_FALSE(st->soundSource()->isPlaying());
    st->playSound();
    EXPECT_TRUE(st->soundSource()->isPlaying());
    EXPECT_TRUE(st->gameObject().persistent());
}

TEST_F(OneShotTest, AutoDestroyParticleSystemTakesItsParentOnlyWhenAskedAndThereIsOne) {
    struct Case {
        bool withParent, destroyParent, parentGone;
    };
    // The last row asks for a parent's removal where there is none; only the burst itself may go.
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        engine::Handle<engine::GameObject> parent = c.withParent ? world->createObject("Parent") : nullptr;
        engine::Handle<engine::GameObject> o = world->createObject("Burst", parent ? &parent->transform() : nullptr);
        auto* ps = o->addComponent<engine::ParticleSystem>();
        ps->burstCount = 5;
        ps->lifetime = 0.3f;
        auto* auto_ = o->addComponent<Helpers::AutoDestroyParticleSystem>();
        auto_->DestroyParent = c.destroyParent;
        ps->play();
        step();
        EXPECT_TRUE(o) << "alive while its burst plays";
        // The particles live 0.3 seconds, so after this the burst has ended and its object must be
        // gone.
        run(0.4);
        EXPECT_FALSE(o);
        if (c.withParent) {
            // An empty handle means that the parent was destroyed.
            EXPECT_EQ(!parent, c.parentGone) << c.destroyParent;
        }
        // In the second row the parent survives and is removed here, so that it does not carry
        // over into the next round.
        if (parent) world->destroy(parent.get());
        step();
    }
    // Not playing in its first frame: gone at once.
    engine::Handle<engine::GameObject> idle = world->createObject("Idle");
    // play() is never called on this one, so the system is idle when it is first looked at.
    idle->addComponent<engine::ParticleSystem>();
    idle->addComponent<Helpers::AutoDestroyParticleSystem>();
    step();
    EXPECT_FALSE(idle);
}

} // namespace
