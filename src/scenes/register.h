#pragma once

/// Registers the scenes folder's component types (start-up scenes, loaders, scene change,
/// curtains, panels) with the type registry.
void registerScenesTypes();
