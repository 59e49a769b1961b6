#pragma once
// The guitar package's component types (docs/minigames.md).

void registerGuitarMinigame();
