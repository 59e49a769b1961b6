/*
 * Lets a word be spoken once per activation, with spoken_ as the latch: onEnable clears it and
 * say() sets it. say() checks the source, then whether it is busy, and only then looks up the
 * clip.
 */
#include "src/localisation/spoken_name.h"

#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "src/localisation/current_language.h"
#include "src/localisation/multilanguage_sounds.h"

void SpokenName::registerType() {
    engine::registerType<SpokenName>("SpokenName")
        .field("group", &SpokenName::group)
        .field("index", &SpokenName::index)
        .field("voice", &SpokenName::voice)
        .method("say", &SpokenName::say);
}

void SpokenName::onEnable() { spoken_ = false; }

void SpokenName::say() {
    if (spoken_) return;
    const int language = Model::currentLanguage();
    auto trace = [&](bool said) {
        engine::Trace::emit("speech.say",
                            {{"group", group}, {"index", index}, {"language", language}, {"spoken", said}});
    };
    engine::AudioSource* source = voice.get();
    if (!source) {
        engine::Log::error("{}: SpokenName: no voice audio source", gameObject().name());
        // Spent even without a source, so repeated presses log the error once per activation.
        spoken_ = true;
        return;
    }
    if (source->isPlaying()) {
        trace(false); // another name is still being said; this one waits for a later press
        return;
    }
    // Set before the lookup, so a name without a clip is spent too; only the busy case above
    // leaves it open for another try.
    spoken_ = true;
    std::shared_ptr<engine::AudioClip> clip;
    if (Model::MultilanguageSounds* table = Model::MultilanguageSounds::instance.get()) {
        try {
            clip = table->getSound(group, index);
        } catch (const std::out_of_range&) {
            // No spoken sounds for this language (or no such name): the button just plays.
        }
    }
    // An empty slot, a missing table and a caught exception all end here with a null clip.
    if (!clip) {
        trace(false);
        return;
    }
    source->clip = std::move(clip);
    source->play();
    trace(true);
}
