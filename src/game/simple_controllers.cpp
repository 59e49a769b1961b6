/*
 * Enters both show-and-hide controllers in the type registry with MinigameBaseController as their
 * parent, and GameUI with no parent.
 */
#include "src/game/simple_controllers.h"

#include "engine/core/type_registry.h"

void GameControllerMain::registerType() {
    engine::registerType<GameControllerMain>("GameControllerMain").inherit<MinigameBaseController>();
}

void GameControllerPuzzle::registerType() {
    engine::registerType<GameControllerPuzzle>("GameControllerPuzzle").inherit<MinigameBaseController>();
}

void GameUI::registerType() { engine::registerType<GameUI>("GameUI"); }
