#pragma once
// The world: every live scene object, the frame loop, the scene list and the engine
// services. One world is current at a time (the app's, or a test's own); the static
// accessors (Time, GameObject::find, Camera::main ...) read the current world.
//
// Frame order of step():
//  1. A requested scene change: destroy the old scene's objects (all but those that
//     survive scene loads), build the new scene (creation steps, then enable steps), then
//     the after-scene-loaded step of every live component.
//  2. Advance time: game time (scaled), frame time, frame count.
//  3. Services read platform input (System::beginFrame), then fixed-step physics.
//  4. start() of components that have not started (enabled and active only).
//  5. update() of every started, enabled, active component, in creation order.
//  6. Routines whose wait has ended resume; then services advance tweens (afterUpdate).
//  7. lateUpdate().
//  8. Services render; then the GUI pass (onGUI) and the overlay it drew.
//  9. Services end the frame (present, audio, captures); deferred destructions run.
// Exceptions escaping any call moment, routine step or callback invoked by the world are
// logged with the object and component and the frame goes on.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/assert.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/system.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"

namespace engine {

class World {
public:
    /// Creates a world and makes it current (the previous one is current again when this
    /// one is destroyed).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();

    // Scene objects -----------------------------------------------------------------------

    /// A new scene object with a transform, at the top of the scene or under `parent`.
    GameObject* createObject(std::string name = "GameObject", Transform* parent = nullptr);
    /// Destroys the object and everything below it at the end of the frame; every handle to
    /// them reads as empty at once.
    void destroy(GameObject* object);
    /// Destroys one component at the end of the frame (a transform cannot be destroyed).
    void destroy(Component* component);
    /// The object's root survives scene loads from now on.
    void dontDestroyOnLoad(GameObject* object);
    /// A copy of the object and its whole hierarchy with every registered component and the
    /// values of its registered fields; references inside the copy point into the copy.
    /// Placed under `parent` (nullptr: at the top of the scene), keeping its local values.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);

    /// Live scene objects in creation order (destroyed ones are skipped).
    std::vector<GameObject*> objects() const;
    /// Live components in creation order.
    template <class T>
    std::vector<T*> componentsOf() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && c->alive()) out.push_back(t);
        return out;
    }
    const std::vector<Component*>& allComponents() const { return components_; }

    /// While a batch is open (nested batches count once), components added to active objects
    /// wait: when the outermost batch ends, every creation step runs, then every enable step.
    /// Scene loads and copies build their objects in a batch, so fields are set first.
    void beginBatch();
    void endBatch();

    // Frame -------------------------------------------------------------------------------

    /// Steps one frame of `deltaTime` unscaled seconds.
    void step(double deltaTime);
    /// Steps `frames` frames of a fixed frame time.
    void stepFrames(int frames, double deltaTime = 1.0 / 60.0);

    struct TimeState {
        double time = 0, unscaledTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0;
        float timeScale = 1;
        std::uint64_t frameCount = 0;
    };
    TimeState& timeState() { return time_; }
    const TimeState& timeState() const { return time_; }

    SceneManager& scenes() { return *scenes_; }

    /// The slots of this world's scene objects, components and routines (engine/core/handle.h).
    /// The table outlives the world: when the world goes, every slot is removed and the table
    /// is kept for a later world, so a handle kept past its world (a static) reads empty.
    SlotTable& objectSlots() { return *objectSlots_; }

    // Services ----------------------------------------------------------------------------
    //
    // Everything a world's components share lives in the world, never in the process: the
    // frame services (systems: input, physics, tweens, rendering, audio), plain services
    // (the render module's cameras, renderers and sorting layers, the random generator,
    // the stored settings, the analytics sink, the HTTP rules ...), the screen size, the
    // trace sink and the "told once" flags of log messages. engine::addDefaultServices
    // (engine/app/services.h) assembles the usual set; the app, the samples, the
    // benchmarks and the test fixtures all build their worlds with it. Every service is
    // found one way: service<T>() (findService<T>() where a world may go without it).

    /// Adds a frame service; frame services are called in the order they were added. One of
    /// each type (a second one is a bug: asserted).
    template <class T, class... A>
    T* addSystem(A&&... args) {
        TB_ASSERT(findService<T>() == nullptr, "a world has one service of each type");
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = s.get();
        systems_.push_back(std::move(s));
        // Found like every other service; owned (and destroyed first) by systems_.
        services_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::shared_ptr<void>(), raw)});
        return raw;
    }
    /// Adds a plain service (state without a part in the frame). One of each type.
    template <class T, class... A>
    T* addService(A&&... args) {
        TB_ASSERT(findService<T>() == nullptr, "a world has one service of each type");
        auto s = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = s.get();
        services_.push_back({std::type_index(typeid(T)), std::move(s)});
        return raw;
    }
    /// The service of exactly this type (frame service or plain), the one way to reach one.
    /// A world without it is a std::logic_error that names the type and says how a world
    /// gets it (a component that needs it then fails its call moment with that message,
    /// logged).
    template <class T>
    T& service() const {
        if (T* s = findService<T>()) return *s;
        throw std::logic_error(missingService(typeid(T)));
    }
    /// The service of exactly this type, or nullptr: for the services a world may go
    /// without (no display, no sound output) and for code that says once what it skips.
    template <class T>
    T* findService() const {
        for (auto& [type, s] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
        return nullptr;
    }
    /// "this world has no <type>: assemble it with engine::addDefaultServices ...".
    static std::string missingService(const std::type_info& type);

    /// The screen (window or headless surface) size in pixels; the display sets it.
    struct ScreenSize {
        int width = 1920, height = 1080;
    };
    const ScreenSize& screen() const { return screen_; }
    void setScreenSize(int width, int height) { screen_ = {width, height}; }

    /// Where this world's trace events go (see Trace); empty: tracing is off.
    const Trace::Sink& traceSink() const { return traceSink_; }
    void setTraceSink(Trace::Sink sink) { traceSink_ = std::move(sink); }

    /// True the first time it is asked with `what` in this world, false after: for log
    /// messages that are worth telling once ("no audio output ..."), per world rather than
    /// per process, so a second world (a test, a restart) is told again.
    bool firstTime(std::string_view what);
    /// firstTime() of the current world; without a world (code that runs outside any), once
    /// per process.
    static bool firstTimeHere(std::string_view what);

    /// Runs `fn`, logging (not propagating) an exception that escapes it as
    /// "<object>: <Type>.<what>: <message>" (see engine/core/guard.h).
    template <class F>
    bool guarded(const Component* c, std::string_view what, F&& fn) {
        return engine::guarded(c, what, std::forward<F>(fn));
    }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class RoutineHandle;
    friend class SceneManager;
    struct RoutineEntry;

    void registerComponent(Component* c);
    void activate(Component* c);   // awake (once), then enable
    void awakeComponent(Component* c);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void onObjectActivation(GameObject& object, bool active);
    void markDestroyed(GameObject& object);
    void flushDestroyed();
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void destroySceneObjects();
    void sceneLoaded();
    struct Visit;
    /// Calls a frame moment on the first `count` entries of its list that are started and
    /// enabled, and drops the entries that turn out not to have it.
    template <class Call>
    void visit(std::vector<Visit>& list, std::size_t count, unsigned char moment, std::string_view what, Call call);

    RoutineHandle startRoutine(Behaviour& owner, std::string_view name, Routine routine);
    void stopRoutine(SlotTable::Id routine);
    void stopRoutines(const Behaviour& owner, std::string_view name, bool all);
    void endRoutine(RoutineEntry& entry);
    void releaseStoppedRoutines();
    bool hasRoutine(const Behaviour& owner, std::string_view name) const;
    void resumeRoutines();
    void runRoutine(std::size_t index);
    void stopRoutinesOf(const GameObject& object);

    SlotTable* objectSlots_; // pooled: see objectSlots()
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // Who the frame's moments still visit, each in creation order: components not started yet,
    // and those whose type has the moment (a component leaves a list at the first call that
    // shows its type has none). Entries of destroyed components are skipped by their slot and
    // dropped by the next pass that finds one.
    struct Visit {
        Component* component;
        SlotTable::Id slot;
    };
    std::vector<Visit> toStart_, toUpdate_, toLateUpdate_, toGui_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Component*> pendingAwake_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<System>> systems_; // the frame services, in frame order
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::unique_ptr<SceneManager> scenes_;
    ScreenSize screen_;
    Trace::Sink traceSink_;
    std::set<std::string, std::less<>> told_;
    TimeState time_;
    int batchDepth_ = 0;
    unsigned long long nextOrder_ = 1;
    bool inStep_ = false;
    World* previous_ = nullptr;
};

inline void destroy(GameObject* object) { World::current().destroy(object); }
inline void destroy(Component* component) { World::current().destroy(component); }
inline void dontDestroyOnLoad(GameObject* object) { World::current().dontDestroyOnLoad(object); }
inline GameObject* instantiate(const GameObject& original, Transform* parent = nullptr) {
    return World::current().instantiate(original, parent);
}

} // namespace engine
