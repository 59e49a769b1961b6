/*
 * Registers the xylophone's controller, the only type this function adds.
 */
#include "src/minigames/xylophone/register.h"

#include "src/minigames/xylophone/game_controller_xylo.h"

void registerXylophoneMinigame() {
    GameControllerXylo::registerType();
}
