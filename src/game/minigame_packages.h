#pragma once
// The game screen made from the minigame packages (docs/minigames.md): when a scene file
// with a `Game` object is read, every package listed in the built "minigames/packages.json"
// puts its template in, the minigame under the Game object at its manifest's order, and the
// home screen (the minigame at MINIGAME_MAIN) gets one button per manifest with a home
// button. A package that cannot be used is logged naming its file and left out; an empty
// object keeps its place, so every other minigame keeps its index.

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {
struct SceneDocument;
struct SceneRules;
}

/// The list of packages the build writes (resource path).
inline constexpr const char* kMinigamePackagesList = "minigames/packages.json";

/// Where the home screen's buttons stand (local to the home screen's object, world units),
/// for `count` buttons in place order: one row up to four, two rows of three (the second
/// row centred) for five and six. 0 or more than 6 gives an empty list.
std::vector<glm::vec2> homeButtonPositions(int count);

/// The most buttons the home screen lays out.
inline constexpr int kMaxHomeButtons = 6;

/// Puts the packages into `doc`, whose object at `gameObject` holds the Game component; their
/// parts are read with the scene's `rules`.
void addMinigamePackages(engine::SceneDocument& doc, std::size_t gameObject, const engine::SceneRules& rules);

/// Registers addMinigamePackages() to run for every scene file with a Game object.
void registerMinigamePackages();
