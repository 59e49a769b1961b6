#pragma once
// The game selector: each direct child of its object is one minigame with a controller.
// Before its first frame it collects the controllers (by child position) and starts
// minigame 0; selectGame switches: the running minigame exits, the new one initialises.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class MinigameBaseController;

class Game : public engine::Behaviour {
public:
    /// Registered as "Game": method "selectGame".
    static void registerType();

    static constexpr int MINIGAME_MAIN = 0;
    static constexpr int MINIGAME_PUZZLE = 1;
    static constexpr int MINIGAME_RUNNER = 2;

    /// The selected minigame's index, shared by every Game and kept across scene loads;
    /// -1 until the first selection.
    static inline int game = -1;

    /// The name of the minigame object the game screen opens on (compared without case;
    /// the tinyband option --minigame sets it); empty: minigame 0, the home screen.
    static inline std::string startMinigame;

    /// The child position of the minigame whose object is called `name` (compared without
    /// case), or -1.
    int minigameIndex(const std::string& name) const;

    /// Switches to the minigame at child position `game`. Selecting the running minigame
    /// does nothing; an index without a controller is refused (logged) and changes nothing.
    void selectGame(int game);

    void start() override;

    /// The running controller (nullptr until the first selection).
    MinigameBaseController* actualGameController() const { return actualGameController_.get(); }

private:
    std::vector<engine::Ref<MinigameBaseController>> gameControllers_;
    engine::Ref<MinigameBaseController> actualGameController_;
};
