#pragma once

/// Registers every component type of the toy with the type registry, for scene files.
/// Safe to call more than once. Call after the engine modules' register functions.
void registerSystemTypes();
