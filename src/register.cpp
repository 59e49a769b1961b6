#include "src/register.h"

#include "src/analytics/register.h"
#include "src/animation/register.h"
#include "src/app/register.h"
#include "src/audio/register.h"
#include "src/camera/register.h"
#include "src/game/register.h"
#include "src/input/register.h"
#include "src/localisation/register.h"
#include "src/minigames/register.h"
#include "src/parental/register.h"
#include "src/scenes/register.h"

void registerSystemTypes() {
    // One line per folder of src/, in the order of src/CMakeLists.txt.
    registerLocalisationTypes();
    registerInputTypes();
    registerAppTypes();
    registerAnalyticsTypes();
    registerScenesTypes();
    registerGameTypes();
    registerAudioTypes();
    registerCameraTypes();
    registerAnimationTypes();
    registerParentalTypes();
    // The minigame packages (src/minigames/), on top of every folder.
    registerMinigameTypes();
}
