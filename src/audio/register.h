#pragma once

/// Registers the audio folder's component types (the music manager and the one-shot sound
/// and particle components) with the type registry.
void registerAudioTypes();
