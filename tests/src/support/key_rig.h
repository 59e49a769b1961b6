#pragma once
// Instrument keys on a TouchWorld: a scene-placed TouchHandler, a particle system, a
// picture and a note made in code (no assets needed).

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "src/game/instrument_key.h"
#include "src/input/touch_handler.h"
#include "support/touch_world.h"

namespace testing_support {

/// A mono sine of `seconds` at 48 kHz.
inline std::shared_ptr<engine::AudioClip> makeNote(const std::string& name, float seconds = 0.5f,
                                                   float hz = 440.0f) {
    const int rate = 48000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265 * hz * double(i) / rate));
    return std::make_shared<engine::AudioClip>(name, "test/" + name, std::move(samples), 1, rate);
}

class KeyRig {
public:
    explicit KeyRig(TouchWorld& w) : w_(w) {
        handler = w.world.createObject("Strings")->addComponent<TouchHandler>();
        handler->multitouch = true;
        burst = w.world.createObject("Burst")->addComponent<engine::ParticleSystem>();
        sprite = engine::Sprite::create(engine::Texture::solid(10, 10, 200, 120, 40));
    }

    /// A key object "name" (box collider 10 x 10 at `centre`, sprite renderer, InstrumentKey)
    /// built in one batch, so its fields are set before its creation step, as a scene does.
    InstrumentKey* key(const std::string& name, glm::vec2 centre, engine::Transform* parent = nullptr) {
        w_.world.beginBatch();
        engine::GameObject* o = w_.box(name, centre, {10.0f, 10.0f}, parent);
        auto* renderer = o->addComponent<engine::SpriteRenderer>();
        renderer->setSprite(sprite);
        renderer->sortingLayerName = "Strings";
        renderer->sortingOrder = 7;
        auto* k = o->addComponent<InstrumentKey>();
        k->touchAudio = makeNote(name);
        k->touchHandler = handler;
        k->particles = burst;
        k->colorOnTouch = {0.9f, 0.8f, 0.7f, 1.0f};
        k->onPressBegan.addListener(engine::Callback<>([this, name] { presses.push_back(name); }));
        w_.world.endBatch();
        return k;
    }

    TouchHandler* handler = nullptr;
    engine::ParticleSystem* burst = nullptr;
    std::shared_ptr<engine::Sprite> sprite;
    std::vector<std::string> presses;

private:
    TouchWorld& w_;
};

} // namespace testing_support
