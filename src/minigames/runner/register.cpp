/*
 * Registers the runner's controller, the only type this function adds.
 */
#include "src/minigames/runner/register.h"

#include "src/minigames/runner/game_controller_runner.h"

void registerRunnerMinigame() {
    GameControllerRunner::registerType();
}
