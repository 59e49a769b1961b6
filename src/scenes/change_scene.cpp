/*
 * Prepares an object's scene change in start() and carries it out on a click or a load() call.
 * Both routes meet in clicked(), which calls LoadScene() at once or starts this component's own
 * curtain, whose fade-out callback calls it when the screen is covered. LoadScene() checks the
 * name first, then fires beforeChange and requests the scene. A change behind a curtain needs
 * start() to have run, because the callback is attached there.
 */
#include "src/scenes/change_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "src/scenes/fade_transition.h"
#include "src/scenes/scene_change.h"

void ChangeScene::registerType() {
    engine::registerType<ChangeScene>("ChangeScene")
        .field("sceneName", &ChangeScene::sceneName)
        .field("runOnClick", &ChangeScene::runOnClick)
        .field("hasFadeTransition", &ChangeScene::hasFadeTransition)
        .field("fade", &ChangeScene::fade)
        .field("beforeChange", &ChangeScene::beforeChange)
        .field("sound", &ChangeScene::sound)
        .method("load", static_cast<void (ChangeScene::*)()>(&ChangeScene::load))
        .method("loadScene", static_cast<void (ChangeScene::*)(const std::string&)>(&ChangeScene::load));
}

void ChangeScene::start() {
    engine::Button* b = getComponent<engine::Button>();
    // A button is added only when clicks are wanted; otherwise button_ may stay null and load() is
    // the way in.
    if (!b && runOnClick) b = gameObject().addComponent<engine::Button>();
    button_ = b;
    bool clickAction = runOnClick;
    if (hasFadeTransition) {
        if (FadeTransition* curtain = fade.get()) {
            engine::Transform& original = curtain->transform();
            engine::GameObject* copy = gameObject().world().instantiate(original.gameObject(), nullptr);
            copy->transform().setPosition(original.position());
            copy->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            // From here on fade means the copy, so clicked() and LoadScene() never touch the
            // template.
            fade = copy->getComponent<FadeTransition>();
            if (FadeTransition* own = fade.get()) own->onFadeOut(FadeOutCallback(this, &ChangeScene::LoadScene));
        } else {
            engine::Log::error("{}", kNoCurtain);
            // Without a curtain LoadScene() would never be reached, so the click is left unwired.
            clickAction = false;
        }
    }
    if (clickAction && b) b->onClick.addListener(engine::Callback<>(this, &ChangeScene::clicked));
    if (sound) {
        auto* source = gameObject().addComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->clip = sound;
        audio_ = source;
    }
}

void ChangeScene::clicked() {
    if (hasFadeTransition) {
        // BeginFade() refuses while a fade is under way, so a second click does not restart it. At
        // a fadeSpeed of 0.8, alpha goes from 0.01 to 1 in about 1.24 seconds, and only then does
        // LoadScene() run.
        if (FadeTransition* curtain = fade.get()) curtain->BeginFade();
    } else {
        LoadScene();
    }
    playSound();
}

void ChangeScene::load() { clicked(); }

void ChangeScene::load(const std::string& name) {
    sceneName = name;
    load();
}

void ChangeScene::playSound() {
    if (!sound) return;
    if (auto* a = audio_.get()) a->play();
}

void ChangeScene::LoadScene() {
    if (!scenes::exists(sceneName)) {
        // A scene file's fault: say it once, and give the screen back (a closed curtain would
        // cover it for good, answering nothing).
        if (engine::World::firstTimeHere("ChangeScene: no scene " + sceneName))
            engine::Log::error("{}: ChangeScene: there is no scene \"{}\" in the scene list; staying in this scene",
                               name(), sceneName);
        // This runs inside the curtain's own update(), which tests the reopening mark right after
        // the callback and then keeps the curtain in this scene.
        if (FadeTransition* curtain = hasFadeTransition ? fade.get() : nullptr) curtain->openAgain();
        return;
    }
    // Listeners run only after the name has passed the check, so a refused change does not reach
    // them.
    beforeChange.invoke();
    scenes::changeTo(sceneName, hasFadeTransition);
}
