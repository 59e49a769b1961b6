/*
 * Stages the entrance of the runner's buttons: Init hides them and starts a routine that shows
 * them one by one, holding back each collider until that button's 0.1 s slot has passed.
 */
#include "src/game/game_controller_runner.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

void GameControllerRunner::registerType() {
    engine::registerType<GameControllerRunner>("GameControllerRunner")
        .inherit<MinigameBaseController>()
        .field("gameObjectsButton", &GameControllerRunner::gameObjectsButton)
        .field("audioClipEnterButton", &GameControllerRunner::audioClipEnterButton);
}

void GameControllerRunner::Init() {
    setShown(true);
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

void GameControllerRunner::Exit() { setShown(false); }

engine::Routine GameControllerRunner::buttonsAnimation() {
    co_await engine::waitForSeconds(0.4);
    for (std::size_t i = 0; i < gameObjectsButton.size(); ++i) {
        // Each button grows from the scale it had when it was hidden.
        if (engine::Transform* t = gameObjectsButton[i].get()) {
            t->gameObject().setActive(true);
            // Off while the button swells: the first appears at about 0.4 s and takes touches from
            // about 0.5 s.
            setButtonCollider(*t, false);
            popInScale(*t, originalScale_);
            playAudioClip(audioClipEnterButton);
        }
        co_await engine::waitForSeconds(0.1);
        // Looked up again because the button may have gone during the wait.
        if (engine::Transform* t = gameObjectsButton[i].get()) setButtonCollider(*t, true);
    }
}
