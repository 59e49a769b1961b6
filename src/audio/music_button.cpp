#include "src/audio/music_button.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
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
    auto* renderer = getComponent<engine::SpriteRenderer>();
    if (!renderer) return;
    const auto& wanted = musicOn() ? spriteOn : spriteOff;
    if (wanted && renderer->sprite() != wanted) renderer->setSprite(wanted);
}
