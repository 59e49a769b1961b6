/*
 * At start, finds or adds the object's button and, when a sound is set, a source to play it, then
 * has a click run ShowPanel, which passes over whichever of panel and source is not there.
 */
#include "src/scenes/open_panel.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"

void OpenPanel::registerType() {
    engine::registerType<OpenPanel>("OpenPanel")
        .field("panel", &OpenPanel::panel)
        .field("sound", &OpenPanel::sound)
        .method("ShowPanel", &OpenPanel::ShowPanel);
}

void OpenPanel::start() {
    engine::Button* b = getComponent<engine::Button>();
    if (!b) b = gameObject().addComponent<engine::Button>();
    button_ = b;
    // With no sound set no source is added: audio_ stays empty and a click just shows the panel.
    if (sound) {
        auto* source = gameObject().addComponent<engine::AudioSource>();
        // Only a click sounds: left on, the sound would replay whenever the button is shown again.
        source->playOnAwake = false;
        source->clip = sound;
        audio_ = source;
    }
    b->onClick.addListener(engine::Callback<>(this, &OpenPanel::ShowPanel));
}

void OpenPanel::ShowPanel() {
    if (engine::GameObject* p = panel.get()) p->setActive(true);
    if (engine::AudioSource* a = audio_.get()) a->play();
}
