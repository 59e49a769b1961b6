#pragma once
// The puzzle package's component types (docs/minigames.md).

void registerPuzzleMinigame();
