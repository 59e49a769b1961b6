#pragma once
// The scene loader for scene files: prepare() reads and checks the whole file (on the
// scene manager's worker thread for background loads), build() makes the objects on the
// main thread inside the scene manager's batch.

#include "engine/core/scene_manager.h"
#include "engine/scenefile/scene_document.h"

namespace engine {

class SceneFileLoader : public SceneLoader {
public:
    /// Scenes (and the templates they name) are checked against `rules`; the default allows
    /// every name.
    explicit SceneFileLoader(SceneRules rules = {}) : rules_(std::move(rules)) {}

    /// SceneInfo::path is a resource path ("scenes/demo.json") or an absolute file path.
    /// Returns the checked SceneDocument, or nullptr with one message in `error`.
    std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) override;
    bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>& prepared,
               std::string& error) override;
    const SceneRules& rules() const { return rules_; }

private:
    const SceneRules rules_; // read by the loader's worker thread: never changed
};

} // namespace engine
