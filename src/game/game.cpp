#include "src/game/game.h"

#include <cctype>

#include "engine/core/callback.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "src/game/minigame_base_controller.h"
#include "src/scenes/fade_transition.h"

void Game::registerType() {
    engine::registerType<Game>("Game")
        .field("curtain", &Game::curtain)
        .method("selectGame", &Game::selectGame)
        .method("switchGame", &Game::switchGame);
}

void Game::start() {
    const int children = transform().childCount();
    gameControllers_.assign(static_cast<std::size_t>(children), {});
    for (int i = 0; i < children; ++i)
        gameControllers_[static_cast<std::size_t>(i)] =
            transform().getChild(i)->gameObject().getComponent<MinigameBaseController>();
    int first = 0;
    if (!startMinigame.empty()) {
        first = minigameIndex(startMinigame);
        if (first < 0 || !gameControllers_[static_cast<std::size_t>(first)]) {
            engine::Log::error("{}: there is no minigame called \"{}\"; opening minigame 0", name(), startMinigame);
            first = 0;
        }
    }
    selectGame(first);
}

int Game::minigameIndex(const std::string& wanted) const {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string key = lower(wanted);
    for (int i = 0; i < transform().childCount(); ++i)
        if (lower(transform().getChild(i)->gameObject().name()) == key) return i;
    return -1;
}

bool Game::selectable(int index) const {
    if (index >= 0 && index < static_cast<int>(gameControllers_.size()) &&
        gameControllers_[static_cast<std::size_t>(index)])
        return true;
    engine::Log::error("{}: Game.selectGame({}): there is no minigame controller at that position ({} children)",
                       name(), index, gameControllers_.size());
    return false;
}

void Game::selectGame(int index) {
    // The shared index alone would make a second game screen in the same process (index
    // still 0) start with no minigame at all: it only counts for the screen running it.
    if (index == Game::game && actualGameController_) return;
    if (!selectable(index)) return;
    select(index, false);
}

void Game::select(int index, bool covered) {
    Game::game = index;
    if (MinigameBaseController* running = actualGameController_.get()) running->Exit();
    actualGameController_ = gameControllers_[static_cast<std::size_t>(index)];
    if (engine::Trace::enabled())
        engine::Trace::emit("minigame.select", {{"object", std::string_view(name())},
                                                {"minigame", std::string_view(actualGameController_->gameObject().name())},
                                                {"index", index},
                                                {"curtain", covered && curtain ? curtain->alpha() : 0.0f}});
    actualGameController_->Init();
}

void Game::switchGame(int index) {
    if (switching()) return; // one switch at a time; the input is held meanwhile anyway
    if (index == Game::game && actualGameController_) return;
    if (!selectable(index)) return;
    FadeLocalTransition* cover = curtain.get();
    if (!cover || cover->isActive()) {
        // No curtain, or one busy with a fade of its own: switch at once.
        select(index, false);
        return;
    }
    const engine::Transform* parent = cover->transform().parent();
    if (!cover->enabled() || (parent && !parent->gameObject().activeInHierarchy())) {
        // A curtain that cannot run (disabled, under an inactive parent) would never open
        // again and the input would stay held: switch without it.
        engine::Log::error("{}: the curtain {} cannot run (disabled or under an inactive object); switching without it",
                           name(), cover->name());
        select(index, false);
        return;
    }
    cover->onFadeOut(FadeOutCallback(this, &Game::curtainClosed));
    cover->onFadeComplete(FadeOutCallback(this, &Game::curtainOpened));
    pending_ = index;
    holdInput(true);
    cover->BeginFade();
}

void Game::curtainClosed() {
    if (pending_ >= 0 && pending_ != Game::game) select(pending_, true);
}

void Game::curtainOpened() {
    // The callbacks stay set (this runs from inside one of them); they only act while a
    // switch of this Game is under way.
    if (!switching()) return;
    pending_ = -1;
    holdInput(false);
}

void Game::holdInput(bool hold) {
    if (hold == holdingInput_) return;
    engine::InputSystem* input = gameObject().world().findService<engine::InputSystem>();
    if (!input) return;
    holdingInput_ = hold;
    if (hold)
        input->hold();
    else
        input->release();
}

void Game::onDestroy() {
    // Gone mid-switch (the scene changes): the input must not stay held.
    holdInput(false);
}
