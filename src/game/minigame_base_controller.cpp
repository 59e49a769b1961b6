#include "src/game/minigame_base_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

void MinigameBaseController::registerType() {
    engine::registerType<MinigameBaseController>("MinigameBaseController")
        .field("minigamePanel", &MinigameBaseController::minigamePanel)
        .method("Init", &MinigameBaseController::Init)
        .method("Restart", &MinigameBaseController::Restart)
        .method("Exit", &MinigameBaseController::Exit);
}

void MinigameBaseController::start() { audioSource = getComponent<engine::AudioSource>(); }

float MinigameBaseController::playAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip) {
    // Found on demand: controllers may play sounds before their own first frame.
    if (!audioSource) audioSource = getComponent<engine::AudioSource>();
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        engine::Log::error("{}: {} has no AudioSource to play a clip on", name(), typeName());
        return 0.0f;
    }
    source->clip = audioClip;
    source->play();
    return source->clip ? source->clip->length() : 0.0f;
}

void MinigameBaseController::setShown(bool shown) {
    gameObject().setActive(shown);
    if (engine::GameObject* panel = minigamePanel.get()) panel->setActive(shown);
}
