#pragma once
// The game selector: each direct child of its object is one minigame with a controller.
// On the game screen those children come from the minigame packages, put in at their
// manifests' order as the scene file is read (minigame_packages.h, docs/minigames.md).
// Before its first frame it collects the controllers (by child position) and starts
// minigame 0; selectGame switches: the running minigame exits, the new one initialises.
//
// switchGame is the switch the scene's buttons ask for: with a `curtain`, the curtain
// closes over the screen, the minigames are switched while it is fully closed (so whatever
// the new minigame costs to show, it is paid under cover) and it opens again on the new
// one. From the moment it starts closing until it is fully open the input is held (nothing
// on the screen answers a touch) and further switches are refused. Without a curtain the
// switch happens at once.
//
// Trace: "minigame.select" (object, minigame: the name of the minigame shown now, index,
// curtain: the curtain's opacity at the switch, 1 fully closed, 0 without one) at every
// switch.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class FadeLocalTransition;
class MinigameBaseController;

class Game : public engine::Behaviour {
public:
    /// Registered as "Game": field "curtain"; methods "selectGame", "switchGame".
    static void registerType();

    /// The curtain a switch closes and opens (may be empty: switches at once).
    engine::Handle<FadeLocalTransition> curtain;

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

    /// Switches to minigame `game` behind the curtain (see above). Selecting the running
    /// minigame does nothing, an index without a controller is refused (logged), and so is
    /// any switch while one is under way.
    void switchGame(int game);
    /// A switch behind the curtain is under way (from its start until the curtain is open).
    bool switching() const { return pending_ >= 0; }

    void start() override;
    void onDestroy() override;

    /// The running controller (nullptr until the first selection).
    MinigameBaseController* actualGameController() const { return actualGameController_.get(); }

private:
    /// Whether `index` names a minigame with a controller (logged when not).
    bool selectable(int index) const;
    void select(int index, bool covered);
    void curtainClosed();
    void curtainOpened();
    void holdInput(bool hold);

    std::vector<engine::Handle<MinigameBaseController>> gameControllers_;
    engine::Handle<MinigameBaseController> actualGameController_;
    int pending_ = -1;         // the minigame a switch behind the curtain is going to
    bool holdingInput_ = false;
};
