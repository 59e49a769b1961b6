/*
 * Registers the home controller, adding no fields or methods of its own.
 */
#include "src/minigames/home/game_controller_main.h"

#include "engine/core/type_registry.h"

void GameControllerMain::registerType() {
    engine::registerType<GameControllerMain>("GameControllerMain").inherit<MinigameBaseController>();
}
