/*
 * Passes start-up registration on to the drum controller, its one type.
 */
#include "src/minigames/drums/register.h"

#include "src/minigames/drums/game_controller_drums.h"

void registerDrumsMinigame() { GameControllerDrums::registerType(); }
