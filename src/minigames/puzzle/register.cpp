/*
 * Registers the puzzle's controller and its board, with one registerType call each.
 */
#include "src/minigames/puzzle/register.h"

#include "src/minigames/puzzle/game_controller_puzzle.h"
#include "src/minigames/puzzle/puzzle_board.h"

void registerPuzzleMinigame() {
    GameControllerPuzzle::registerType();
    PuzzleBoard::registerType();
}
