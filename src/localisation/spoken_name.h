#pragma once
// Says a name from the sound table (a group and a position, e.g. "instruments" 1, the drum)
// in the current language through an audio source: once after each time its object
// becomes active (a button popping in, a minigame starting), at the first say() call, and
// never over a word that is still being spoken by the same source. A name without a sound
// in the current language stays quiet.
//
// Trace: "speech.say" {group, index, language, spoken} for every say() that is not already
// spent (spoken false: the voice was busy, or there is no sound for the language).

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}

class SpokenName : public engine::Behaviour {
public:
    /// Registered as "SpokenName": fields group, index, voice; method say.
    static void registerType();

    /// Sound-table group and position of the name.
    std::string group = "instruments";
    int index = 0;
    /// The source that speaks (shared by every name of a screen, so words never overlap).
    engine::Handle<engine::AudioSource> voice;

    /// Speaks the name unless it was already spoken since the object became active.
    void say();
    bool spoken() const { return spoken_; }

    void onEnable() override;

private:
    bool spoken_ = false;
};
