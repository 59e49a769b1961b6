#pragma once
// The home screen's controller: it shows and hides its object and panel. Its buttons are
// made from the minigame packages' manifests when the game screen is read.

#include "src/game/minigame_base_controller.h"

class GameControllerMain : public MinigameBaseController {
public:
    /// Registered as "GameControllerMain" (inherits "MinigameBaseController").
    static void registerType();
    void Init() override { setShown(true); }
    void Exit() override { setShown(false); }
    void start() override {}
};
