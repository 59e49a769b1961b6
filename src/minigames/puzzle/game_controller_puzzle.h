#pragma once
// The shape puzzle's controller: it shows and hides its object and panel; the rounds are
// the PuzzleBoard's.

#include "src/game/minigame_base_controller.h"

class GameControllerPuzzle : public MinigameBaseController {
public:
    /// Registered as "GameControllerPuzzle" (inherits "MinigameBaseController").
    static void registerType();
    void Init() override { setShown(true); }
    void Exit() override { setShown(false); }
    void start() override {}
};
