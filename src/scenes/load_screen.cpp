/*
 * Holds the logo for a moment, then requests the scene change from a routine begun in start().
 * start() also collects the images that fade() later recolours, so fade() shows no effect before
 * it.
 */
#include "src/scenes/load_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "src/scenes/change_scene.h"

void LoadScreen::registerType() {
    engine::registerType<LoadScreen>("LoadScreen")
        .field("onHide", &LoadScreen::onHide)
        .method("fade", &LoadScreen::fade);
}

void LoadScreen::start() {
    image_ = getComponent<engine::Image>();
    changeScene_ = getComponent<ChangeScene>();
    if (engine::Image* logo = image_.get()) logoColor_ = logo->color();
    imageChilds_.clear();
    for (engine::Image* i : gameObject().getComponentsInChildren<engine::Image>()) imageChilds_.emplace_back(i);
    startRoutine("hide", hide());
}

engine::Routine LoadScreen::hide() {
    co_await engine::waitForSeconds(kHideDelay);
    if (ChangeScene* change = changeScene_.get()) change->load();
    // Fires even when the object has no ChangeScene.
    onHide.invoke();
}

void LoadScreen::fade(float alpha) {
    // The logo's colour is the one saved in start(), so a later tint is overwritten here, while
    // the children keep their current colours.
    logoColor_.a = alpha;
    if (engine::Image* logo = image_.get()) logo->setColor(logoColor_);
    for (auto& child : imageChilds_) {
        engine::Image* i = child.get();
        // An image that no longer exists is skipped.
        if (!i) continue;
        childColor_ = i->color();
        childColor_.a = alpha;
        i->setColor(childColor_);
    }
}
