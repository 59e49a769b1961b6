/*
 * Passes start-up registration on to the home controller, its one type.
 */
#include "src/minigames/home/register.h"

#include "src/minigames/home/game_controller_main.h"

void registerHomeMinigame() {
    GameControllerMain::registerType();
}
