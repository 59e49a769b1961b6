/*
 * Registers GameUI by name, with no fields or methods attached.
 */
#include "src/game/game_ui.h"

#include "engine/core/type_registry.h"

void GameUI::registerType() { engine::registerType<GameUI>("GameUI"); }
