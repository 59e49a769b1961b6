#pragma once
// The touch callback shared by the dispatchers and every receiver: a finger id (the
// platform's touch id, 10 for the mouse) and a position in world units.

#include <glm/glm.hpp>

#include "engine/core/callback.h"

/// Finger id of the mouse on desktop development runs.
inline constexpr int kMouseFingerId = 10;

using TouchEventCallback = engine::Callback<int, glm::vec2>;
/// Subscribers of one phase. Subscribing appends, unsubscribing removes the last equal
/// entry; a callback bound to a destroyed receiver is skipped.
using TouchEventList = engine::CallbackList<int, glm::vec2>;
