#pragma once
// The runner package's component types (docs/minigames.md).

void registerRunnerMinigame();
