#pragma once
// Scene changes asked for by the start-up scenes and ChangeScene, in one place so that each
// is traced the same way: "scene.change" with from (the scene shown now), to (the scene asked
// for), fade (hidden behind a curtain) and background (loaded in the background).

#include <memory>
#include <string_view>

#include "engine/core/routine.h"

namespace scenes {

/// Whether the scene list holds a scene of that name.
bool exists(std::string_view name);
/// Replaces the current scene with the one named, at the next frame boundary. False (the
/// engine logs why) when the name is not in the scene list.
bool changeTo(std::string_view name, bool fade);
/// The same by position in the scene list.
bool changeTo(int position, bool fade);
/// Loads the scene at that position in the background; it replaces the current one once it
/// is ready. nullptr (logged) when refused.
std::shared_ptr<engine::AsyncOperation> changeInBackground(int position);

} // namespace scenes
