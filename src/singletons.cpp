#include "src/singletons.h"

#include "src/app/main_model.h"
#include "src/audio/music_manager.h"
#include "src/game/game.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_handler_extended.h"
#include "src/input/touch_widgets.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"

void resetSingletons() {
    // Components: these empty themselves when their object goes; a world that outlived its
    // test must not hand its components to the next one either.
    MainModel::instance = {};
    Model::MusicManager::instance = {};
    TouchHandler::instance = {};
    TouchHandlerExtended::instance = {};
    Model::MultilanguageManager::instance = {};
    Model::MultilanguageManager::initFlag = false;
    // Process state that outlives every world.
    Model::MultilanguageSounds::reset();
    Model::MultilanguageStrings::reset();
    Game::game = -1;
    Game::startMinigame.clear();
    ButtonWorld::corrutineFinished = true;
}
