#pragma once
// The xylophone package's component types (docs/minigames.md).

void registerXylophoneMinigame();
