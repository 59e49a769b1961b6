#pragma once
// Every minigame package's registration (docs/minigames.md); the build makes its body.

void registerMinigameTypes();
