/*
 * Shows and switches the music state held by MusicManager. The button keeps no on/off state of its
 * own: toggle() only passes the request on, and update() asks musicOn() each frame, so a change
 * made elsewhere shows up as well.
 */
#include "src/audio/music_button.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "src/audio/music_manager.h"

void MusicButton::registerType() {
    engine::registerType<MusicButton>("MusicButton")
        .field("spriteOn", &MusicButton::spriteOn)
        .field("spriteOff", &MusicButton::spriteOff)
        .method("toggle", &MusicButton::toggle);
}

bool MusicButton::musicOn() { return Model::MusicManager::instance && Model::MusicManager::instance->isEnabled(); }

void MusicButton::toggle() {
    if (Model::MusicManager* music = Model::MusicManager::instance.get())
        music->toggle();
    else
        engine::Log::info("{}: no music manager to switch", name());
}

void MusicButton::update() {
    const auto& wanted = musicOn() ? spriteOn : spriteOff;
    // An unset sprite leaves the current picture in place.
    if (!wanted) return;
    // The comparison keeps setSprite() from being called on frames where nothing has changed.
    if (auto* renderer = getComponent<engine::SpriteRenderer>(); renderer && renderer->sprite() != wanted)
        renderer->setSprite(wanted);
    if (auto* image = getComponent<engine::Image>(); image && image->sprite() != wanted) image->setSprite(wanted);
}
