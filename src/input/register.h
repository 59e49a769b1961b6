#pragma once

/// Registers the touch input folder's component types with the type registry.
void registerInputTypes();
