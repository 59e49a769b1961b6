#pragma once
// The home package's component types (docs/minigames.md).

void registerHomeMinigame();
