// Audio: sounds that start at once.
//
// An AudioClip is a sound file (a WAV under assets, loaded by its path without the
// extension). An AudioSource on a scene object plays one clip: play() starts it from the
// beginning at once (again while it rings: the old note fades out in about 5 ms while the
// new one starts), stop() fades it out; volume, pitch (1 = as recorded, 2 = an octave up
// and twice as fast) and loop can change while it plays. Short clips are decoded whole and
// start on the very sample they are asked for; long ones (music) play from their file.
//
// Here a gentle music loop plays under a xylophone scale played note by note by a routine,
// then one bell clip at three pitches, and the music stops.
//
//   build/release/samples/sample_audio                      # in a window, with sound
//   build/release/samples/sample_audio --headless --frames 300 --record-audio audio.wav

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "sample.h"

namespace {

engine::AudioSource& addSource(engine::World& world, const std::string& name, const std::string& clip) {
    auto* source = world.createObject(name)->addComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::load(clip);
    // Sources play when they are created unless told not to; these wait for play().
    source->playOnAwake = false;
    return *source;
}

// Plays the scene's sounds in order. A routine is a C++ coroutine that waits in game time
// (co_await waitForSeconds) between its steps; it ends with its object.
class Player : public engine::Behaviour {
public:
    engine::AudioSource* music = nullptr;
    engine::AudioSource* bell = nullptr;
    std::vector<engine::AudioSource*> bars;

    void start() override { startRoutine("play", play()); }

private:
    engine::Routine play() {
        music->play();
        co_await engine::waitForSeconds(0.5);
        for (engine::AudioSource* bar : bars) { // C5 up to C6, a quarter second apart
            bar->play();
            co_await engine::waitForSeconds(0.25);
        }
        co_await engine::waitForSeconds(0.5);
        // One clip, three pitches: 1, 5/4 and 3/2 of its frequency, the notes of a major
        // chord. Each play() restarts the one source, so each note takes over from the last.
        for (float pitch : {1.0f, 1.25f, 1.5f}) {
            bell->pitch = pitch;
            bell->play();
            co_await engine::waitForSeconds(0.4);
        }
        co_await engine::waitForSeconds(0.6);
        music->stop(); // fades out: nothing clicks
    }
};

void build(engine::World& world) {
    samples::addMainCamera(world, {0.85f, 0.93f, 1, 1});

    auto* player = world.createObject("Player")->addComponent<Player>();
    // Music loops from its end back to its start without a gap; quiet under the notes.
    player->music = &addSource(world, "Music", "sounds/music/lullaby");
    player->music->loop = true;
    player->music->volume = 0.35f;
    player->bell = &addSource(world, "Bell", "sounds/guitar/instrument_1");
    player->bell->volume = 0.7f;

    // Each bar has its own source, so notes ring on under the next one; the pictures show
    // what plays.
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        engine::AudioSource& bar = addSource(world, "Bar " + n, "sounds/xylophone/bar_" + n);
        auto* picture = bar.gameObject().addComponent<engine::SpriteRenderer>();
        picture->setSprite(engine::Sprite::load("sprites/xylophone/bar_" + n));
        bar.transform().setPosition({-6.3f + 1.8f * i, 0, 0});
        bar.transform().setLocalScale(glm::vec3(0.8f - 0.04f * i)); // higher notes, shorter bars
        player->bars.push_back(&bar);
    }
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "audio", build); }
