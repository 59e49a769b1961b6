/*
 * Calls each class's own registerType(), where its registered name and fields are declared, so a
 * new component in this folder needs a line here besides that function.
 */
#include "src/scenes/register.h"

#include "src/scenes/change_scene.h"
#include "src/scenes/fade_transition.h"
#include "src/scenes/intro_bounce.h"
#include "src/scenes/load_screen.h"
#include "src/scenes/modal_animation.h"
#include "src/scenes/open_panel.h"
#include "src/scenes/startup_scenes.h"

void registerScenesTypes() {
    FadeTransition::registerType();
    FadeLocalTransition::registerType();
    ChangeScene::registerType();
    Intro::registerType();
    LoadIntro::registerType();
    SceneLoader::registerType();
    ModalAnimation::registerType();
    OpenPanel::registerType();
    LoadScreen::registerType();
    IntroBounce::registerType();
}
