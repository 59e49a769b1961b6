#pragma once

/// Registers the game folder's component types (keys, the selector, the controllers) with the
/// type registry.
void registerGameTypes();
