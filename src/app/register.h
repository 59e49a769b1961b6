#pragma once

/// Registers the app folder's component types with the type registry (none yet: Tools is a
/// set of functions).
void registerAppTypes();
