/*
 * Brings a list of buttons in one after another each time Init runs. Init hides them and starts
 * buttonsAnimation, which leaves the timing to stagedPopIn.
 */
#include "src/minigames/runner/game_controller_runner.h"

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
    // Hidden before the routine starts, so none shows during the opening wait; empty handles are
    // skipped.
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

void GameControllerRunner::Exit() { setShown(false); }

engine::Routine GameControllerRunner::buttonsAnimation() {
    // Each button grows from the scale it had when it was hidden.
    return stagedPopIn(gameObjectsButton, originalScale_, audioClipEnterButton, PopInStyle::TouchableAfterItsTurn);
}
