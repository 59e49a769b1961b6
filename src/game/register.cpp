/*
 * Gathers the type registrations of the game's components into one call, each type describing its
 * own fields and methods.
 */
#include "src/game/register.h"

#include "src/game/game.h"
#include "src/game/game_controller_guitar.h"
#include "src/game/game_controller_runner.h"
#include "src/game/game_controller_xylo.h"
#include "src/game/instrument_key.h"
#include "src/game/minigame_base_controller.h"
#include "src/game/puzzle_board.h"
#include "src/game/scale_punch.h"
#include "src/game/simple_controllers.h"

void registerGameTypes() {
    // Comes first because it is the parent type that GameControllerXylo names in its own
    // registration.
    MinigameBaseController::registerType();
    GameControllerMain::registerType();
    GameControllerPuzzle::registerType();
    GameControllerGuitar::registerType();
    GameControllerXylo::registerType();
    GameControllerRunner::registerType();
    GameUI::registerType();
    Game::registerType();
    InstrumentKey::registerType();
    ScalePunch::registerType();
    PuzzleBoard::registerType();
}
