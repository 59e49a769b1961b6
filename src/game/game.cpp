#include "src/game/game.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "src/game/minigame_base_controller.h"

void Game::registerType() { engine::registerType<Game>("Game").method("selectGame", &Game::selectGame); }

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

void Game::selectGame(int index) {
    // The shared index alone would make a second game screen in the same process (index
    // still 0) start with no minigame at all: it only counts for the screen running it.
    if (index == Game::game && actualGameController_) return;
    if (index < 0 || index >= static_cast<int>(gameControllers_.size()) ||
        !gameControllers_[static_cast<std::size_t>(index)]) {
        engine::Log::error("{}: Game.selectGame({}): there is no minigame controller at that position ({} children)",
                           name(), index, gameControllers_.size());
        return;
    }
    Game::game = index;
    if (MinigameBaseController* running = actualGameController_.get()) running->Exit();
    actualGameController_ = gameControllers_[static_cast<std::size_t>(index)];
    actualGameController_->Init();
}
