#pragma once
// The scenes before the game: each waits a fixed time (game time), shows a sign of life and
// moves the app on.
//
//  - Intro: ANIM_DURATION (5.9 s) after its first frame, loads scene position 1 at once.
//  - LoadIntro: after 4 s cycles its label through "Loading", "Loading.", "Loading..",
//    "Loading..." (0.2 s each) while the label fades to black, and loads scene position
//    `scene` in the background; the new scene replaces this one when it is ready.
//  - SceneLoader: the same with a sprite whose opacity swings 0 → 1 → 0 every two seconds of
//    game time; loads after 1.5 s. Scene dump: "state" of its object holds, under
//    "SceneLoader", "loading" and "alpha" (the sprite's opacity as last set).

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AsyncOperation;
class Label;
class SpriteRenderer;
} // namespace engine

class Intro : public engine::Behaviour {
public:
    /// Registered as "Intro": field "loadingSprite"; method "showLoading".
    static void registerType();

    static constexpr float ANIM_DURATION = 5.9f;

    /// A loading picture that showLoading() shows.
    engine::Handle<engine::GameObject> loadingSprite;

    void showLoading();

protected:
    void start() override;
    /// Waits ANIM_DURATION, then loads scene position 1.
    virtual engine::Routine changeScene();
};

class LoadIntro : public engine::Behaviour {
public:
    /// Registered as "LoadIntro": fields "scene", "LoadingText".
    static void registerType();

    /// Position in the scene list of the scene to load.
    int scene = 0;
    engine::Handle<engine::Label> LoadingText;

    /// The loading text's cycle; runs until the scene is replaced.
    engine::Routine LoadingAnimation();

    bool loading() const { return loadScene_; }
    /// The four texts of the cycle, in order.
    static const std::string& loadingText(int step);

protected:
    void start() override;

private:
    engine::Routine LoadNewScene();
    bool loadScene_ = false;
};

class SceneLoader : public engine::Behaviour {
public:
    /// Registered as "SceneLoader": fields "scene", "loadingText".
    static void registerType();

    int scene = 0;
    engine::Handle<engine::SpriteRenderer> loadingText;

    bool loading() const { return loadScene_; }

    void dumpState(std::vector<engine::TraceField>& out) const override;

protected:
    void start() override;
    void update() override;

private:
    engine::Routine LoadNewScene();
    bool loadScene_ = false;
};
