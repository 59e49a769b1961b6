/*
 * Carries a parsed scene document between the two loading steps as an untyped shared pointer:
 * prepare() makes it, and build() casts it back to fill the world.
 */
#include "engine/scenefile/scene_file_loader.h"

#include "engine/scenefile/scene_builder.h"
#include "engine/scenefile/scene_document.h"

#include "engine/core/startup_clock.h"

namespace engine {

std::shared_ptr<void> SceneFileLoader::prepare(const SceneInfo& scene, std::string& error) {
    if (scene.path.empty()) {
        error = "scene \"" + scene.name + "\" has no scene file";
        return nullptr;
    }
    auto doc = readSceneDocument(scene.path, false, error, rules_);
    StartupClock::mark("scene file read and parsed");
    return doc;
}

bool SceneFileLoader::build(World& world, const SceneInfo&, const std::shared_ptr<void>& prepared,
                            std::string& error) {
    auto doc = std::static_pointer_cast<SceneDocument>(prepared);
    if (!doc) return false;
    // Success is judged by `error` alone; the list of built objects is dropped.
    buildSceneDocument(world, *doc, nullptr, error);
    return error.empty();
}

} // namespace engine
