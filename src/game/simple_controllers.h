#pragma once
// The minimal minigame controllers: they show and hide their object and panel, and the
// empty GameUI component that game screens carry.

#include "src/game/minigame_base_controller.h"

class GameControllerMain : public MinigameBaseController {
public:
    /// Registered as "GameControllerMain" (inherits "MinigameBaseController").
    static void registerType();
    void Init() override { setShown(true); }
    void Exit() override { setShown(false); }
    void start() override {}
};

class GameControllerPuzzle : public MinigameBaseController {
public:
    /// Registered as "GameControllerPuzzle" (inherits "MinigameBaseController").
    static void registerType();
    void Init() override { setShown(true); }
    void Exit() override { setShown(false); }
    void start() override {}
};

class GameUI : public engine::Behaviour {
public:
    /// Registered as "GameUI"; no fields, no behaviour.
    static void registerType();
};
