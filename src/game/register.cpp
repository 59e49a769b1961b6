#include "src/game/register.h"

#include "src/game/game.h"
#include "src/game/game_ui.h"
#include "src/game/instrument_key.h"
#include "src/game/minigame_base_controller.h"
#include "src/game/minigame_packages.h"
#include "src/game/scale_punch.h"

void registerGameTypes() {
    MinigameBaseController::registerType();
    GameUI::registerType();
    Game::registerType();
    InstrumentKey::registerType();
    ScalePunch::registerType();
    // The game screen is made from the minigame packages as its file is read.
    registerMinigamePackages();
}
