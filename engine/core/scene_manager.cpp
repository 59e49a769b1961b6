/*
 * Turns scene load requests into a single pending change and carries it out when
 * applyPendingChange() runs at a frame boundary. The load calls find the scene and go through
 * request(), which prepares it at once, on a worker, or not yet if its resources are not
 * available, then stores it in pending_. applyPendingChange() finishes the preparation that is
 * left, clears the old scene and builds the new one. A failure before that clearing leaves the
 * current scene running; refuse() logs it and keeps the text in lastError_.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace engine {

// A worker may still be preparing a scene; it is waited for so that it has ended before the
// members go.
SceneManager::~SceneManager() {
    if (pending_ && pending_->background.valid()) pending_->background.wait();
}

int SceneManager::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::refuse(std::string message) {
    lastError_ = std::move(message);
    Log::error("{}", lastError_);
    return false;
}

bool SceneManager::loadScene(int index) {
    if (index < 0 || index >= sceneCount())
        return refuse(fmt::format("scene {} is not in the scene list ({} scenes)", index, sceneCount()));
    return request(scenes_[static_cast<std::size_t>(index)], index, false, nullptr);
}

bool SceneManager::loadScene(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) return refuse(fmt::format("scene \"{}\" is not in the scene list", name));
    return loadScene(index);
}

bool SceneManager::loadScene(const SceneInfo& scene) { return request(scene, indexOf(scene.name), false, nullptr); }

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
    if (index < 0 || index >= sceneCount()) {
        refuse(fmt::format("scene {} is not in the scene list ({} scenes)", index, sceneCount()));
        return nullptr;
    }
    // Shared with the pending change, whose done_ flag is set only after the scene has been
    // switched.
    auto op = std::make_shared<SceneLoadOperation>();
    if (!request(scenes_[static_cast<std::size_t>(index)], index, true, op)) return nullptr;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        refuse(fmt::format("scene \"{}\" is not in the scene list", name));
        return nullptr;
    }
    return loadSceneAsync(index);
}

bool SceneManager::prepare(Pending& p, std::string& error) {
    const SceneInfo& scene = p.scene;
    if (p.backgroundLoad) {
        auto loader = loader_;
        auto err = std::make_shared<std::string>();
        p.backgroundError = err;
        // The worker gets its own copies of the loader pointer and the scene, and shares the error
        // string: request() moves the Pending after this returns, so a reference into it would
        // dangle. A failure shows up later, as a null result with its text in the shared string.
        p.background = std::async(std::launch::async, [loader, scene, err] {
            try {
                return loader->prepare(scene, *err);
            } catch (const std::exception& e) {
                *err = fmt::format("{}: {}", scene.path, e.what());
                return std::shared_ptr<void>();
            }
        });
        return true;
    }
    try {
        p.prepared = loader_->prepare(scene, error);
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", scene.path, e.what());
    }
    if (!p.prepared && error.empty()) error = scene.path + ": could not be loaded";
    return p.prepared != nullptr;
}

bool SceneManager::request(const SceneInfo& scene, int index, bool background, std::shared_ptr<SceneLoadOperation> op) {
    // Filled in apart from pending_, so that a refused request leaves an earlier one in place.
    Pending p;
    p.scene = scene;
    p.index = index;
    p.operation = std::move(op);
    p.backgroundLoad = background;
    // A scene built in code has nothing to prepare, so even a background request for it is ready
    // at the next boundary.
    if (!scene.build) {
        if (!loader_) return refuse(fmt::format("{}: no scene loader is set up", scene.path));
        if (availability_ && !availability_(scene)) {
            p.waiting = true;
            Trace::emit("scene.wait", {{"name", std::string_view(scene.name)}, {"background", background}});
        } else if (std::string error; !prepare(p, error)) {
            return refuse(error);
        }
    }
    // A newer request replaces one that has not taken effect yet.
    if (pending_ && pending_->background.valid()) pending_->background.wait();
    pending_ = std::move(p);
    lastError_.clear();
    return true;
}

bool SceneManager::applyPendingChange() {
    if (!pending_) return false;
    if (pending_->waiting) {
        if (availability_ && !availability_(pending_->scene)) return false;
        pending_->waiting = false;
        Trace::emit("scene.ready", {{"name", std::string_view(pending_->scene.name)}});
        if (std::string error; !prepare(*pending_, error)) {
            pending_.reset();
            refuse(error);
            return false;
        }
    }
    // The error string is read only after get(), when the worker has finished writing it.
    if (pending_->background.valid()) {
        if (waitForBackground_) pending_->background.wait();
        if (pending_->background.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        pending_->prepared = pending_->background.get();
        if (!pending_->prepared) {
            std::string err = *pending_->backgroundError;
            pending_.reset();
            refuse(err.empty() ? "scene could not be loaded" : err);
            return false;
        }
    }
    // Taken out of pending_ before anything is built, so that a load requested during the build or
    // in sceneLoaded() is kept for a later boundary instead of being wiped here.
    Pending p = std::move(*pending_);
    pending_.reset();

    world_.destroySceneObjects();
    world_.beginBatch();
    std::string error;
    bool ok = true;
    if (p.scene.build) {
        try {
            p.scene.build(world_);
        } catch (const std::exception& e) {
            ok = false;
            error = fmt::format("{}: {}", p.scene.name, e.what());
        }
    } else {
        try {
            ok = loader_->build(world_, p.scene, p.prepared, error);
        } catch (const std::exception& e) {
            ok = false;
            error = fmt::format("{}: {}", p.scene.path, e.what());
        }
    }
    world_.endBatch();
    // A failed build is logged but does not undo the switch, as the old scene has already been
    // cleared: the new one still becomes active, its operation reads as done and the call returns
    // true.
    if (!ok) refuse(error.empty() ? p.scene.path + ": could not be built" : error);
    active_ = p.scene;
    activeIndex_ = p.index;
    world_.sceneLoaded();
    if (p.operation) p.operation->done_ = true;
    return true;
}

} // namespace engine
