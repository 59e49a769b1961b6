#pragma once
// The app's scene list, addressed by position and by name, and scene loading. A load
// takes effect at the next frame boundary (the first phase of World::step). A background
// load prepares the scene on a worker thread and switches at the first frame boundary
// after it is ready; its operation reads as done once the new scene is built.
//
// Where the platform brings resources in after the start (the browser's packs), a load of a
// scene whose resources are not all on the device yet waits for them: it is prepared once
// they are (looked at each frame boundary), and replaces the current scene then.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class World;

struct SceneInfo {
    std::string name;
    /// Scene file (for the file loader); empty for scenes built in code.
    std::string path;
    /// Builds the scene in code; when set, the loader is not used.
    std::function<void(World&)> build;
};

/// Turns a scene file into scene objects. prepare() may run on a worker thread and must
/// not touch the world: it reads and checks everything that can fail. build() runs on the
/// main thread, inside a batch, and should not fail after a successful prepare().
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    virtual std::shared_ptr<void> prepare(const SceneInfo& scene, std::string& error) = 0;
    virtual bool build(World& world, const SceneInfo& scene, const std::shared_ptr<void>& prepared,
                       std::string& error) = 0;
};

class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }

private:
    friend class SceneManager;
    bool done_ = false;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}
    ~SceneManager();

    void setSceneList(std::vector<SceneInfo> scenes) { scenes_ = std::move(scenes); }
    const std::vector<SceneInfo>& sceneList() const { return scenes_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    /// Position of the scene with that name, or -1.
    int indexOf(std::string_view name) const;
    void setLoader(std::shared_ptr<SceneLoader> loader) { loader_ = std::move(loader); }
    /// Whether everything a scene needs is on the device now. Unset (the desktop): every
    /// scene is. Called on the main thread, at a request and at each frame boundary while a
    /// load waits.
    using Availability = std::function<bool(const SceneInfo&)>;
    void setAvailability(Availability ready) { availability_ = std::move(ready); }

    /// Requests the scene at that position (or with that name); it replaces the current
    /// scene at the next frame boundary. A position or name not in the list, or a scene that
    /// cannot be prepared, is refused with a logged error and the current scene goes on.
    bool loadScene(int index);
    bool loadScene(std::string_view name);
    /// Loads a scene that is not in the list (a scene file given on the command line).
    bool loadScene(const SceneInfo& scene);
    /// Background load; nullptr when refused.
    std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);

    /// The scene shown now (nullptr before the first load).
    const SceneInfo* activeScene() const { return active_ ? &*active_ : nullptr; }
    /// Its position in the list, or -1.
    int activeSceneIndex() const { return activeIndex_; }
    /// Whether a change is waiting for the next frame boundary.
    bool changePending() const { return pending_.has_value(); }
    /// Whether the change asked for waits for its scene's resources (see setAvailability).
    bool waitingForResources() const { return pending_ && pending_->waiting; }

    /// Headless runs are deterministic: with this set, a background load that is still being
    /// prepared at a frame boundary is waited for there, so it always switches at the first
    /// frame boundary after it was asked for, however fast the machine is.
    void setWaitForBackgroundLoads(bool wait) { waitForBackground_ = wait; }

    /// Called by the world at the frame boundary. Returns true when a scene was switched.
    bool applyPendingChange();
    /// Last load error (empty when none).
    const std::string& lastError() const { return lastError_; }

private:
    struct Pending {
        SceneInfo scene;
        int index = -1;
        std::shared_ptr<void> prepared;
        std::future<std::shared_ptr<void>> background;
        std::shared_ptr<std::string> backgroundError;
        std::shared_ptr<SceneLoadOperation> operation;
        bool backgroundLoad = false;
        bool waiting = false; // for its resources: not prepared yet
    };
    bool request(const SceneInfo& scene, int index, bool background, std::shared_ptr<SceneLoadOperation> op);
    // Starts preparing (on a worker for a background load, else at once); false with the
    // error when an immediate prepare fails.
    bool prepare(Pending& p, std::string& error);
    bool refuse(std::string message);

    World& world_;
    std::vector<SceneInfo> scenes_;
    std::shared_ptr<SceneLoader> loader_;
    Availability availability_;
    std::optional<Pending> pending_;
    std::optional<SceneInfo> active_;
    int activeIndex_ = -1;
    std::string lastError_;
    bool waitForBackground_ = false;
};

} // namespace engine
