#include "src/register.h"

#include "src/game/game.h"
#include "src/game/game_controller_guitar.h"
#include "src/game/instrument_key.h"
#include "src/game/minigame_base_controller.h"
#include "src/game/simple_controllers.h"
#include "src/input/touch_event.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_handler_extended.h"
#include "src/input/touch_handler_interface.h"

void registerSystemTypes() {
    // Input.
    TouchHandler::registerType();
    TouchHandlerExtended::registerType();
    TouchHandlerInterface::registerType();
    TouchEvent::registerType();
    // Game: base types first, so that the controllers inherit their fields and methods.
    MinigameBaseController::registerType();
    GameControllerMain::registerType();
    GameControllerPuzzle::registerType();
    GameControllerGuitar::registerType();
    GameUI::registerType();
    Game::registerType();
    InstrumentKey::registerType();
}
