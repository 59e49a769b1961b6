#pragma once

/// Registers the camera folder's component types (screen fitting, follow camera, shake,
/// parallax) with the type registry.
void registerCameraTypes();
