#pragma once
// The drum kit package's component types.

/// Registers GameControllerDrums (called once at start-up with every package's).
void registerDrumsMinigame();
