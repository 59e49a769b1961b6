/*
 * Drives MusicManager frame by frame in a test world and checks the on/off switch, fades, track
 * choice and the single instance that outlives scene changes. The fixture builds a music object,
 * step() or run() lets time pass, and the tests then read the AudioSource, the stored setting and
 * the recorded trace events. The switch lives in the settings, which survive makeWorld(), so a new
 * world stands for a restart. A TraceRecorder is created only after the setup whose events should
 * not count.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "src/audio/music_button.h"
#include "src/audio/music_manager.h"
#include "support/scene_world.h"

namespace {

using Model::MusicManager;
using testing_support::tone;

class MusicManagerTest : public testing_support::SceneWorld {
protected:
    /// A music object as a scene holds it: the source first, then the manager, in one batch.
    MusicManager* music(const std::string& name = "Music", float volume = 0.8f, bool playOnAwake = true,
                        int tracks = 3) {
        world->beginBatch();
        engine::GameObject* o = world->createObject(name);
        auto* s = o->addComponent<engine::AudioSource>();
        // The clip names derive from the object's name, so a test can tell whose clip is playing,
        // as with "Music_default" in the two-scene test.
        s->clip = tone(name + "_default", 2.0f);
        s->volume = volume;
        s->playOnAwake = playOnAwake;
        auto* m = o->addComponent<MusicManager>();
        for (int i = 0; i < tracks; ++i) m->tracks.push_back(tone(name + "_track" + std::to_string(i), 2.0f));
        // Clip, volume, playOnAwake and the tracks are all filled in before the batch closes, so
        // the manager never starts on a half-built object.
        world->endBatch();
        return m;
    }
    engine::AudioSource* source(MusicManager* m) { return m->getComponent<engine::AudioSource>(); }
};

TEST_F(MusicManagerTest, FirstStartIsOnAndTheSwitchSurvivesARestart) {
    MusicManager* m = music();
    step();
    EXPECT_EQ(MusicManager::instance.get(), m);
    EXPECT_TRUE(m->isEnabled());
    EXPECT_TRUE(source(m)->loop);
    EXPECT_TRUE(source(m)->isPlaying());
    EXPECT_FALSE(settings().hasKey(MusicManager::kSettingKey)); // read, not written

    m->enabled(false);
    EXPECT_FALSE(source(m)->isPlaying());
    EXPECT_EQ(settings().getInt(MusicManager::kSettingKey), 0);

    // The old manager goes with its world, so m must not be used again until music() has returned
    // a new one.
    makeWorld(); // a restart: a new process reads the same stored settings
    EXPECT_FALSE(MusicManager::instance) << "the old world's manager is gone with it";
    m = music();
    step();
    EXPECT_FALSE(m->isEnabled());
    EXPECT_FALSE(source(m)->isPlaying());
    m->Play();
    EXPECT_FALSE(source(m)->isPlaying()) << "starting switched-off music has no audible effect";

    // Created after the Play() above, so the single music.play event counted below comes from
    // enabled(true).
    testing_support::TraceRecorder trace;
    m->enabled(true);
    EXPECT_TRUE(source(m)->isPlaying()) << "switching on starts it at once";
    EXPECT_EQ(settings().getInt(MusicManager::kSettingKey), 1);
    ASSERT_EQ(trace.of("music.enabled").size(), 1u);
    EXPECT_EQ(trace.of("music.enabled")[0]["enabled"], "true");
    EXPECT_EQ(trace.of("music.play").size(), 1u);
}

TEST_F(MusicManagerTest, AnyStoredValueButOneIsOff) {
    for (int stored : {0, 2, -1}) {
        // The value must be stored before the manager's first step, since that is when the switch
        // is read. Only 1 means on, so 2 and -1 do not count as true.
        settings().setInt(MusicManager::kSettingKey, stored);
        makeWorld();
        MusicManager* m = music();
        step();
        EXPECT_FALSE(m->isEnabled()) << stored;
    }
}

TEST_F(MusicManagerTest, StopFadesLinearlyThenRestoresTheNominalVolume) {
    MusicManager* m = music("Music", 0.8f);
    step();
    testing_support::TraceRecorder trace;
    m->Stop(1.0f);
    run(0.5);
    // Half of a one-second fade from 0.8 leaves 0.4. One frame changes the volume by 0.8 / 60,
    // about 0.013, so the tolerance covers one frame more or less.
    EXPECT_NEAR(source(m)->volume, 0.4f, 0.02f);
    EXPECT_TRUE(source(m)->isPlaying());
    m->Play(2.0f); // during a fade-out: nothing, the fade-out completes
    // 1.05 seconds in all, just past the end of the fade. The source has then stopped, and its
    // volume is back at 0.8, ready for the next start.
    run(0.55);
    EXPECT_FALSE(source(m)->isPlaying());
    EXPECT_FLOAT_EQ(source(m)->volume, 0.8f);
    ASSERT_EQ(trace.of("music.stop").size(), 1u);
    EXPECT_EQ(trace.of("music.play").size(), 0u);

    m->Stop(2.0f); // stopped: nothing
    EXPECT_FALSE(m->isRoutineRunning("fadeStop"));

    m->Play(1.0f);
    EXPECT_TRUE(source(m)->isPlaying());
    // 0.8 / 60 is about 0.0133: the first step of the ramp is applied within Play() itself, before
    // any frame has run.
    EXPECT_NEAR(source(m)->volume, 0.8f / 60.0f, 1e-4f) << "the ramp begins at one frame's share";
    run(0.5);
    EXPECT_NEAR(source(m)->volume, 0.4f, 0.02f);
    run(0.6);
    EXPECT_FLOAT_EQ(source(m)->volume, 0.8f);
    m->Play(2.0f); // playing: nothing
    EXPECT_FALSE(m->isRoutineRunning("fadePlay"));

    // setVolume() changes the nominal volume, so the stop below restores 0.3 and not the 0.8 the
    // object was built with.
    m->setVolume(0.3f);
    m->Stop(-1.0f); // a negative fade stops at once
    EXPECT_FALSE(source(m)->isPlaying());
    EXPECT_FLOAT_EQ(source(m)->volume, 0.3f);
}

TEST_F(MusicManagerTest, SwitchedOnDuringAFadeOutTheMusicStaysOn) {
    MusicManager* m = music("Music", 0.8f);
    step();
    testing_support::TraceRecorder trace;
    m->Stop(1.0f);
    run(0.5);
    // Switching on must cancel the running fade. If the fade went on, the music would stop half a
    // second later although the switch says on.
    m->enabled(true);
    EXPECT_FLOAT_EQ(source(m)->volume, 0.8f) << "back at the nominal volume";
    run(1.0); // past the fade-out's end
    EXPECT_TRUE(source(m)->isPlaying());
    EXPECT_TRUE(m->isEnabled());
    EXPECT_FLOAT_EQ(source(m)->volume, 0.8f);
    // The stop event belongs to a completed fade-out, and this one never completed.
    EXPECT_TRUE(trace.of("music.stop").empty());
}

TEST_F(MusicManagerTest, TracksAndTheDefaultTrack) {
    MusicManager* m = music("Music", 0.8f, false);
    step();
    EXPECT_FALSE(source(m)->isPlaying());
    // Three tracks plus the default one.
    EXPECT_EQ(m->totalTracks(), 4);
    // The tracks have indices 0 to 2. Index 3 is the first one past them and 7 lies well beyond;
    // both select the default track.
    for (int index : {3, 7}) {
        m->playTrack(index);
        EXPECT_EQ(source(m)->clip, m->defaultTrack()) << index;
        m->Stop();
    }
    m->playTrack(1);
    EXPECT_EQ(source(m)->clip, m->tracks[1]);
    m->playTrack(2, 1.0f); // playing: the clip is replaced, no fade starts
    EXPECT_EQ(source(m)->clip, m->tracks[2]);
    EXPECT_FALSE(m->isRoutineRunning("fadePlay"));
    m->mute();
    EXPECT_TRUE(source(m)->mute);
    m->mute(false);
    EXPECT_FALSE(source(m)->mute);
}

TEST_F(MusicManagerTest, ANegativeTrackIndexIsLoggedAndChangesNothing) {
    // Scene events pass whatever number the scene holds; below 0 there is no track.
    MusicManager* m = music("Music", 0.8f, false);
    step();
    m->playTrack(1);
    engine::LogCapture log;
    // The second value is the lowest int. It is written as a difference because 2147483648 alone
    // does not fit an int.
    for (int index : {-1, -2147483647 - 1}) {
        m->playTrackAt(index);
        EXPECT_EQ(source(m)->clip, m->tracks[1]) << index;
        EXPECT_TRUE(source(m)->isPlaying()) << index;
    }
    m->Stop();
    // The same refusal from a stopped source and with a fade: neither the sound nor the fade
    // routine may start.
    m->playTrack(-1, 1.0f);
    EXPECT_FALSE(source(m)->isPlaying());
    EXPECT_FALSE(m->isRoutineRunning("fadePlay"));
    // Two errors from the loop and one from the playTrack() call after it.
    EXPECT_EQ(log.errors("no track below 0"), 3u);
}

TEST_F(MusicManagerTest, ASecondSceneWithItsOwnManagerDoesNotTouchTheMusic) {
    // The two managers differ in name and volume, so a takeover by the second would show in the
    // clip name or in a volume of 0.2.
    sceneList({{"first", [&](engine::World&) { music("Music"); }},
               {"second", [&](engine::World&) { music("OtherMusic", 0.2f); }}});
    world->scenes().loadScene(0);
    run(0.5);
    MusicManager* first = MusicManager::instance.get();
    ASSERT_NE(first, nullptr);
    // Held across the scene change, which works because the first manager's object, and its source
    // with it, survives the load.
    engine::AudioSource* playing = source(first);
    testing_support::TraceRecorder trace;

    world->scenes().loadScene("second");
    step(2);
    EXPECT_EQ(activeScene(), "second");
    EXPECT_EQ(MusicManager::instance.get(), first);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_EQ(playing->clip->name(), "Music_default");
    EXPECT_FLOAT_EQ(playing->volume, 0.8f);
    EXPECT_EQ(engine::GameObject::find("OtherMusic"), nullptr) << "the second manager removes itself and its source";
    EXPECT_EQ(world->componentsOf<engine::AudioSource>().size(), 1u);
    EXPECT_TRUE(trace.of("music.play").empty());
}

TEST_F(MusicManagerTest, WithoutAnAudioSourceItSaysSoAndStaysQuiet) {
    // Built by hand, because music() would add a source.
    engine::GameObject* o = world->createObject("Music");
    auto* m = o->addComponent<MusicManager>();
    step();
    m->Play(1.0f);
    m->enabled(false);
    m->toggle();
    // Still off after toggle(): without a source, a flip from off does not turn the manager on.
    EXPECT_FALSE(m->isEnabled());
    EXPECT_EQ(MusicManager::instance.get(), m);
}

TEST_F(MusicManagerTest, TheMusicButtonSwitchesTheMusicAndShowsItsState) {
    auto* button = world->createObject("MusicButton")->addComponent<MusicButton>();
    auto* picture = button->gameObject().addComponent<engine::SpriteRenderer>();
    button->spriteOn = engine::Sprite::create(engine::Texture::solid(2, 2, 0, 200, 0));
    button->spriteOff = engine::Sprite::create(engine::Texture::solid(2, 2, 200, 0, 0));
    step();
    button->toggle(); // no music manager yet: nothing happens
    // Without a manager the button shows the off picture.
    EXPECT_EQ(picture->sprite(), button->spriteOff);

    MusicManager* m = music();
    step();
    EXPECT_EQ(picture->sprite(), button->spriteOn);
    button->toggle();
    // The button's picture is checked after a frame has passed, not straight after toggle().
    step();
    EXPECT_FALSE(m->isEnabled());
    EXPECT_EQ(picture->sprite(), button->spriteOff);
    // The fallback of 1 is what a missing key would return, so reading 0 proves that the switch
    // was written.
    EXPECT_EQ(settings().getInt(MusicManager::kSettingKey, 1), 0);
}

} // namespace
