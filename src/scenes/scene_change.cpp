/*
 * Each request first emits its trace record and then goes to the scene manager of the current
 * world, so a load that is refused is traced too, before its result is known.
 */
#include "src/scenes/scene_change.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace scenes {
namespace {

// The view points into the scene manager's own record, so use it before the scenes change; with no
// active scene it is empty.
std::string_view activeName(engine::SceneManager& scenes) {
    const engine::SceneInfo* s = scenes.activeScene();
    return s ? std::string_view(s->name) : std::string_view();
}

void trace(engine::SceneManager& scenes, std::string_view to, bool fade, bool background) {
    if (engine::Trace::enabled())
        engine::Trace::emit("scene.change", {{"from", activeName(scenes)}, {"to", to}, {"fade", fade},
                                             {"background", background}});
}

// A position outside the list becomes text such as "#7", so tracing a bad request does not index
// past the list.
std::string nameAt(engine::SceneManager& scenes, int position) {
    if (position < 0 || position >= scenes.sceneCount()) return fmt::format("#{}", position);
    return scenes.sceneList()[static_cast<std::size_t>(position)].name;
}

} // namespace

bool exists(std::string_view name) { return engine::World::current().scenes().indexOf(name) >= 0; }

bool changeTo(std::string_view name, bool fade) {
    engine::SceneManager& scenes = engine::World::current().scenes();
    trace(scenes, name, fade, false);
    return scenes.loadScene(name);
}

bool changeTo(int position, bool fade) {
    engine::SceneManager& scenes = engine::World::current().scenes();
    trace(scenes, nameAt(scenes, position), fade, false);
    return scenes.loadScene(position);
}

std::shared_ptr<engine::AsyncOperation> changeInBackground(int position) {
    engine::SceneManager& scenes = engine::World::current().scenes();
    trace(scenes, nameAt(scenes, position), false, true);
    return scenes.loadSceneAsync(position);
}

} // namespace scenes
