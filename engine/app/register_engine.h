#pragma once

namespace engine {

/// Registers the component types of every engine module (render, text, physics, audio,
/// particles ...) with the type registry, so scene files can name them. Safe to call more
/// than once; the app calls it at start-up before any scene is read.
void registerEngineTypes();

} // namespace engine
