/*
 * Passes start-up registration on to the guitar controller, its one type.
 */
#include "src/minigames/guitar/register.h"

#include "src/minigames/guitar/game_controller_guitar.h"

void registerGuitarMinigame() {
    GameControllerGuitar::registerType();
}
