/*
 * Three start-up components each start a routine from start(), wait a fixed time and then ask for
 * the next scene through scene_change. Intro changes directly, while the other two request a
 * background load and poll its operation, so that their text or sprite goes on moving meanwhile.
 * The polling only keeps the routine and its operation alive; the change of scene itself is left
 * to the engine.
 */
#include "src/scenes/startup_scenes.h"

#include <array>
#include <cmath>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/label.h"
#include "engine/tween_bindings/label_tweens.h"
#include "src/scenes/scene_change.h"

// Intro ------------------------------------------------------------------------------------

void Intro::registerType() {
    engine::registerType<Intro>("Intro")
        .field("loadingSprite", &Intro::loadingSprite)
        .method("showLoading", &Intro::showLoading);
}

void Intro::start() { startRoutine("changeScene", changeScene()); }

engine::Routine Intro::changeScene() {
    co_await engine::waitForSeconds(ANIM_DURATION);
    scenes::changeTo(1, false);
}

void Intro::showLoading() {
    if (engine::GameObject* o = loadingSprite.get()) o->setActive(true);
}

// LoadIntro --------------------------------------------------------------------------------

void LoadIntro::registerType() {
    engine::registerType<LoadIntro>("LoadIntro")
        .field("scene", &LoadIntro::scene)
        .field("LoadingText", &LoadIntro::LoadingText);
}

const std::string& LoadIntro::loadingText(int step) {
    static const std::array<std::string, 4> texts = {"Loading", "Loading.", "Loading..", "Loading..."};
    // The mask keeps the two lowest bits, so step 5 gives index 1, "Loading.", and a growing
    // counter stays within the four texts.
    return texts[static_cast<std::size_t>(step & 3)];
}

void LoadIntro::start() {
    loadScene_ = true;
    startRoutine("LoadNewScene", LoadNewScene());
}

engine::Routine LoadIntro::LoadNewScene() {
    co_await engine::waitForSeconds(4.0);
    // A routine of its own, so the text goes on cycling while this one waits for the load; it has
    // no end condition, so a refused load does not stop it.
    startRoutine("LoadingAnimation", LoadingAnimation());
    auto op = scenes::changeInBackground(scene);
    // A refused load (the engine said why) leaves the loader in its scene.
    while (op && !op->isDone()) co_await engine::waitForSeconds(0.1);
}

engine::Routine LoadIntro::LoadingAnimation() {
    if (engine::Label* label = LoadingText.get()) engine::tween::colorTo(*label, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    for (int step = 0;; ++step) {
        // The handle is read again at each step: while it is empty the text is left out, but the
        // loop goes on.
        if (engine::Label* label = LoadingText.get()) label->text = loadingText(step);
        co_await engine::waitForSeconds(0.2);
    }
}

// SceneLoader ------------------------------------------------------------------------------

void SceneLoader::registerType() {
    engine::registerType<SceneLoader>("SceneLoader")
        .field("scene", &SceneLoader::scene)
        .field("loadingText", &SceneLoader::loadingText);
}

void SceneLoader::start() {
    loadScene_ = true;
    startRoutine("LoadNewScene", LoadNewScene());
}

engine::Routine SceneLoader::LoadNewScene() {
    co_await engine::waitForSeconds(1.5);
    auto op = scenes::changeInBackground(scene);
    while (op && !op->isDone()) co_await engine::nextFrame();
}

void SceneLoader::dumpState(std::vector<engine::TraceField>& out) const {
    out.emplace_back("loading", loadScene_);
    if (const engine::SpriteRenderer* sprite = loadingText.get())
        out.emplace_back("alpha", std::round(static_cast<double>(sprite->color().a) * 10000.0) / 10000.0);
}

void SceneLoader::update() {
    if (!loadScene_) return;
    engine::SpriteRenderer* sprite = loadingText.get();
    if (!sprite) return;
    // Ping-pong of the game time over a length of 1: 0 at even seconds, 1 at odd ones.
    const double t = std::fmod(engine::Time::time(), 2.0);
    engine::Color c = sprite->color();
    // Rises for one second and falls for the next: at 3.25 s, t is 1.25 and the opacity 0.75.
    c.a = static_cast<float>(t <= 1.0 ? t : 2.0 - t);
    sprite->setColor(c);
}
