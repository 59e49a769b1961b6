#pragma once
// The scene loader for scene files: prepare() reads and checks the whole file (on the
// scene manager's worker thread for background loads), build() makes the objects on the
// main thread inside the scene manager's batch.

#include "engine/core/scene_manager.h"

namespace engine {

class SceneFileLoader : public SceneLoader {
public:
    /// SceneInfo::path is a resource path ("scenes/demo.json") or an absolute file path.
    /// Returns the checked SceneDocument, or nullptr with one message in `error`.
    std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) override;
    bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>& prepared,
               std::string& error) override;
};

} // namespace engine
