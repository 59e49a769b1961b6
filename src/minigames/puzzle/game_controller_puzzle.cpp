/*
 * Registers the puzzle controller, adding no fields or methods of its own.
 */
#include "src/minigames/puzzle/game_controller_puzzle.h"

#include "engine/core/type_registry.h"

void GameControllerPuzzle::registerType() {
    engine::registerType<GameControllerPuzzle>("GameControllerPuzzle").inherit<MinigameBaseController>();
}
