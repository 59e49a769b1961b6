/*
 * Runs a world's objects and routines: creation, per-frame calls and deferred destruction.
 * Components enter through registerComponent, which gives them a slot and lists them for the
 * frame's calls; step then walks those lists by index. Destroying is split in two: an object is
 * marked dead at once, and its memory goes when flushDestroyed reaches it, so pointers held during
 * a frame's calls stay usable until then. Routines follow the same pattern, with endRoutine
 * flagging them and a later pass destroying the coroutine. Code called from these loops may add to
 * the lists being walked, which is why entries are copied, sizes are re-read and erasing waits
 * until a loop is over.
 */
#include "engine/core/world.h"

#include "engine/core/startup_clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <mutex>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {
// One per thread: a world made on one thread is not current on another, where World::current()
// throws until that thread makes or steps a world.
thread_local World* currentWorld = nullptr;
constexpr double timeTolerance = 1e-7; // absorbs rounding of accumulated frame times
} // namespace

// One started coroutine. Entries are held by unique_ptr, so an entry keeps its address when
// routines_ grows.
struct World::RoutineEntry {
    Behaviour* owner;
    Handle<Behaviour> alive; // empty once the owner is destroyed
    SlotTable::Id id;        // the routine's own slot: its handles read empty once it ends
    std::string name;
    Routine::Coroutine handle;
    // True while resume() is on the stack; the coroutine must not be destroyed during that time.
    bool running = false;
    // Set by endRoutine. The entry is then skipped everywhere and waits only for its coroutine to
    // be destroyed.
    bool stopped = false;
};

// The slot tables of worlds that are gone, kept for the next worlds: a handle may outlive
// its world (a static of the toy, a test's), and must then find a table that says its
// target is gone rather than freed memory. The tables hold no world state (generations
// only); the pool is never freed, so a world destroyed at exit still finds it.
namespace {
struct SlotTablePool {
    std::mutex mutex;
    std::vector<SlotTable*> idle;
};
SlotTablePool& slotTablePool() {
    static auto* pool = new SlotTablePool;
    return *pool;
}
SlotTable* takeSlotTable() {
    auto& pool = slotTablePool();
    std::lock_guard lock(pool.mutex);
    if (pool.idle.empty()) return new SlotTable;
    SlotTable* t = pool.idle.back();
    pool.idle.pop_back();
    return t;
}
void giveBackSlotTable(SlotTable* t) {
    // Emptied before it enters the pool, while no other world can have it, so old handles read
    // empty before the slots are used again.
    t->removeAll();
    auto& pool = slotTablePool();
    std::lock_guard lock(pool.mutex);
    pool.idle.push_back(t);
}
} // namespace

// The scene manager receives this world while later members are still unset, so its constructor
// may keep the reference but must not rely on them.
World::World() : objectSlots_(takeSlotTable()), scenes_(std::make_unique<SceneManager>(*this)) {
    previous_ = currentWorld;
    currentWorld = this;
    // What the object model itself offers every world.
    addService<RandomGenerator>();
}

// Worlds on one thread nest like a stack: the last one made must be the first destroyed, because
// each puts back the current world it found.
World::~World() {
    // Tear down in a defined order: routines, then objects (children before parents is not
    // needed: destroyNow releases links first), then services.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    // Destroying a suspended coroutine runs the destructors of its locals, which may still refer
    // to components, so this comes while all objects exist.
    routines_.clear();
    // Every object is marked dead before the first onDisable or onDestroy runs, so no such call
    // sees a half-destroyed world as alive.
    for (auto& o : objects_)
        if (o) markDestroyed(*o);
    for (auto& o : objects_) {
        if (!o) continue;
        for (auto& c : o->components_) {
            if (c->enabledCalled_) guarded(c.get(), "onDisable", [&] { c->onDisable(); });
            if (c->awoken_) guarded(c.get(), "onDestroy", [&] { c->onDestroy(); });
        }
    }
    // Links are cut in both directions first, so no transform points to another one while the
    // objects are freed one after the other.
    for (auto& o : objects_)
        if (o) o->transform_->children_.clear(), o->transform_->parent_ = nullptr;
    objects_.clear();
    components_.clear();
    for (auto* list : {&toStart_, &toUpdate_, &toLateUpdate_, &toGui_}) list->clear();
    // Frame services go first, and are no longer found while they go.
    std::erase_if(services_, [](const auto& entry) { return entry.second.use_count() == 0; });
    // addSystem stores a pointer without an owner, whose use count is 0; a plain service counts at
    // least 1. That is how the erase above picks out the frame services.
    systems_.clear();
    services_.clear();
    scenes_.reset();
    // Handed back only after objects and services are gone, since another world may take the table
    // at once.
    giveBackSlotTable(objectSlots_);
    currentWorld = previous_;
}

World& World::current() {
    if (!currentWorld) throw std::logic_error("no engine world exists");
    return *currentWorld;
}

World* World::currentOrNull() { return currentWorld; }

std::string World::missingService(const std::type_info& type) {
    // The type as the code spells it ("engine::RenderLists"), not as the compiler mangles it.
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; on failure the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return fmt::format("this world has no {}: assemble it with engine::addDefaultServices (engine/app/services.h)",
                       status == 0 && name ? name.get() : type.name());
}

// With a current world the answer comes from that world's set, without a lock. Only the set for
// code outside a world is shared between threads and needs the mutex.
bool World::firstTimeHere(std::string_view what) {
    if (World* w = currentOrNull()) return w->firstTime(what);
    static std::mutex mutex;
    static std::set<std::string, std::less<>> told; // outside every world
    std::lock_guard lock(mutex);
    return told.emplace(what).second;
}

bool World::firstTime(std::string_view what) {
    // The set compares string_views directly, so a repeated question builds no std::string.
    if (told_.find(what) != told_.end()) return false;
    told_.emplace(what);
    return true;
}

// Scene objects ---------------------------------------------------------------------------

GameObject* World::createObject(std::string name, Transform* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = object.get();
    // Objects and components take numbers from the same counter, so the two kinds can be ordered
    // against each other.
    raw->order_ = nextOrder_++;
    objects_.push_back(std::move(object));
    raw->transform_ = raw->addComponent<Transform>();
    if (parent) raw->transform_->setParent(parent, false);
    return raw;
}

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (o->alive()) out.push_back(o.get());
    return out;
}

// Joins a new component to the world. On an inactive object it gets no awake yet;
// onObjectActivation does that when the object becomes active.
void World::registerComponent(Component* c) {
    // Must come before the lists are filled, because each entry stores the slot id given here.
    c->joinSlots(*objectSlots_);
    c->order_ = nextOrder_++;
    c->registered_ = true;
    components_.push_back(c);
    // Every component starts on all four lists. The slot stored beside the pointer lets a later
    // pass notice a freed component without reading it.
    for (auto* list : {&toStart_, &toUpdate_, &toLateUpdate_, &toGui_}) list->push_back({c, c->handleId()});
    guarded(c, "joinedWorld", [c] { c->joinedWorld(); });
    if (c->gameObject().activeInHierarchy()) {
        if (batchDepth_ > 0)
            pendingAwake_.push_back(c);
        else
            activate(c);
    }
}

void World::activate(Component* c) {
    awakeComponent(c);
    // Checked again because awake() may have destroyed the component or deactivated its object.
    if (c->alive() && c->gameObject().activeInHierarchy()) enableComponent(c);
}

void World::awakeComponent(Component* c) {
    if (c->awoken_ || !c->alive()) return;
    // Set before the call, so awake() runs once even if it throws or leads back here.
    c->awoken_ = true;
    guarded(c, "awake", [c] { c->awake(); });
}

// Requires awake to have run. enabledCalled_ pairs the calls: no second onEnable without an
// onDisable between them.
void World::enableComponent(Component* c) {
    if (c->enabledCalled_ || !c->awoken_ || !c->enabled() || !c->alive()) return;
    c->enabledCalled_ = true;
    guarded(c, "onEnable", [c] { c->onEnable(); });
}

// Has no alive() test on purpose: destroyNow calls it on components already marked dead, which
// still get their onDisable.
void World::disableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    guarded(c, "onDisable", [c] { c->onDisable(); });
}

void World::beginBatch() { ++batchDepth_; }

void World::endBatch() {
    TB_ASSERT(batchDepth_ > 0, "endBatch without beginBatch");
    // Only the outermost end goes on: with depth 2 the first call leaves 1 and returns, the second
    // reaches 0 and runs the waiting steps.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Taken out of the member first, so a batch opened by one of the calls below fills a fresh
    // list instead of the one being walked.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Component* c : pending)
        if (c->gameObject().activeInHierarchy()) awakeComponent(c);
    // A separate loop, so each onEnable can count on awake having run for the whole batch. An
    // awake may have destroyed or deactivated something, hence the new checks.
    for (Component* c : pending)
        if (c->alive() && c->gameObject().activeInHierarchy()) enableComponent(c);
}

void World::onObjectActivation(GameObject& object, bool active) {
    // Pre-order over the subtree; descendants that are inactive themselves do not change.
    std::vector<GameObject*> changed;
    // The subtree is gathered before any call, since calls may change the hierarchy. With A over
    // inactive B over C, the walk stops at B, so C is left alone too.
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        changed.push_back(&o);
        for (Transform* child : o.transform().children())
            if (child->gameObject().activeSelf() && child->gameObject().alive()) collect(child->gameObject());
    };
    collect(object);
    if (active) {
        for (GameObject* o : changed) {
            // A copy, because awake() may add components and so move the object's own list.
            std::vector<Component*> comps;
            for (auto& c : o->components_) comps.push_back(c.get());
            // Inside a batch, components never awoken wait for endBatch, while those awoken
            // earlier have nothing to wait for and are enabled now.
            if (batchDepth_ > 0) {
                for (Component* c : comps)
                    if (!c->awoken_) pendingAwake_.push_back(c);
                for (Component* c : comps)
                    if (c->awoken_) enableComponent(c);
                continue;
            }
            for (Component* c : comps) awakeComponent(c);
            for (Component* c : comps)
                if (o->activeInHierarchy()) enableComponent(c);
        }
    } else {
        for (GameObject* o : changed) {
            // Routines end here rather than pause: activating the object again does not bring them
            // back.
            stopRoutinesOf(*o);
            for (auto& c : o->components_) disableComponent(c.get());
        }
    }
}

// Only the top object is queued; destroyNow finds the children through the transforms. The alive()
// test makes a second call for the same object, or for one below it, do nothing.
void World::destroy(GameObject* object) {
    if (!object || !object->alive()) return;
    markDestroyed(*object);
    destroyQueue_.push_back(object);
}

void World::destroy(Component* component) {
    if (!component || !component->alive()) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::error("{}: a transform cannot be destroyed; destroy its scene object", component->name());
        return;
    }
    component->markDestroyed();
    // With `all` set the empty name is ignored and every routine of the component ends.
    if (auto* b = dynamic_cast<Behaviour*>(component)) stopRoutines(*b, {}, true);
    componentDestroyQueue_.push_back(component);
}

void World::markDestroyed(GameObject& object) {
    object.markDestroyed();
    stopRoutinesOf(object);
    for (auto& c : object.components_) c->markDestroyed();
    // A child already marked had its own subtree marked then, so it can be skipped.
    for (Transform* child : object.transform().children())
        if (child->gameObject().alive()) markDestroyed(child->gameObject());
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag sits on the root, and destroySceneObjects asks the root, so an object moved under
    // another root later follows that root's flag.
    object->transform().root().gameObject().persistent_ = true;
}

// The limit of 64 rounds ends a chain in which each destruction causes another; what is left stays
// queued for the next flush.
void World::flushDestroyed() {
    // Destruction steps may destroy further objects; keep going until nothing is left.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        // Components go before objects in a round, because freeing an object frees its components
        // as well.
        for (Component* c : comps) destroyNow(*c);
        // Taken only now, so objects destroyed by the component calls above go in this same round.
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : objs) destroyNow(*o);
    }
}

// Runs the closing calls, removes the raw pointers, then frees. The frame lists are left alone:
// their entries are recognised as stale by slot.
void World::destroyNow(Component& c) {
    GameObject& owner = c.gameObject();
    disableComponent(&c);
    if (c.awoken_) guarded(&c, "onDestroy", [&c] { c.onDestroy(); });
    std::erase(components_, &c);
    std::erase(pendingAwake_, &c);
    auto& list = owner.components_;
    // Erasing the unique_ptr frees the component; `c` must not be used after this.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }), list.end());
}

void World::destroyNow(GameObject& object) {
    // Children first go through the same steps, then the object itself is released.
    auto children = object.transform().children();
    for (Transform* child : children) destroyNow(child->gameObject());
    for (auto& c : object.components_) disableComponent(c.get());
    for (auto& c : object.components_)
        if (c->awoken_) guarded(c.get(), "onDestroy", [&] { c->onDestroy(); });
    // Comes after the closing calls, so onDestroy can still reach the parent.
    object.transform().detachFromParent();
    for (auto& c : object.components_) {
        std::erase(components_, c.get());
        std::erase(pendingAwake_, c.get());
    }
    std::erase(destroyQueue_, &object);
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &object; });
    if (it != objects_.end()) objects_.erase(it);
}

void World::destroySceneObjects() {
    // destroy() only marks and queues, so objects_ does not change under this loop; the flush
    // below does the erasing.
    for (auto& o : objects_)
        if (o->alive() && !o->transform().root().gameObject().persistent_) destroy(o.get());
    flushDestroyed();
}

void World::sceneLoaded() {
    // Works on a copy, so components created by these calls are not visited. Disabled components
    // are told too, provided they have been awoken.
    std::vector<Component*> live;
    for (Component* c : components_)
        if (c->alive() && c->awoken_) live.push_back(c);
    for (Component* c : live)
        if (c->alive()) guarded(c, "onSceneLoaded", [c] { c->onSceneLoaded(); });
}

// Frame -----------------------------------------------------------------------------------

void World::step(double dt) {
    // The frame's phases run in their order once per step; a step from inside a frame (a
    // component stepping its own world) would run them again in the middle of a phase.
    TB_ASSERT(!inStep_, "World::step is called from inside a frame of the same world");
    World* before = currentWorld;
    // Lets the static accessors reach this world during its step even if another one is current;
    // the last line of step restores that one.
    currentWorld = this;
    inStep_ = true;

    // Comes before time advances, so the creation steps of a new scene still read the previous
    // frame's time and count.
    if (scenes_->applyPendingChange()) {
        const SceneInfo* s = scenes_->activeScene();
        if (Trace::enabled()) Trace::emit("scene.loaded", {{"name", std::string_view(s->name)}});
    }
    const bool timed = time_.frameCount == 0 && StartupClock::enabled();
    if (timed) StartupClock::mark("scene change applied (objects built, creation steps)");

    time_.unscaledDeltaTime = static_cast<float>(dt);
    // With dt 0.02 and timeScale 0.5, game time moves 0.01 and unscaled time 0.02. At timeScale 0
    // game time stands still but frameCount still rises, so next-frame routines go on while waits
    // in seconds do not.
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.unscaledTime += dt;
    time_.time += dt * time_.timeScale;
    ++time_.frameCount;

    for (auto& s : systems_) s->beginFrame();
    for (auto& s : systems_) s->fixedUpdate();

    bool startsDone = false;
    // The size is read again each turn, so a component created and enabled by a start() is started
    // in the same frame.
    for (std::size_t i = 0; i < toStart_.size(); ++i) {
        const Visit v = toStart_[i];
        if (!objectSlots_->holds(v.slot)) {
            startsDone = true;
            continue;
        }
        Component* c = v.component;
        // Components not enabled yet are passed over but stay listed, so their start() comes in
        // the first frame that finds them enabled.
        if (c->started_ || !c->alive() || !c->enabledCalled_) continue;
        c->started_ = true;
        startsDone = true;
        guarded(c, "start", [c] { c->start(); });
    }
    if (startsDone) std::erase_if(toStart_, [this](const Visit& v) { return !objectSlots_->holds(v.slot) || v.component->started_; });
    // Components that join during the updates get their first update next frame, and their
    // first late update too.
    const std::size_t updates = toUpdate_.size(), lateUpdates = toLateUpdate_.size();
    visit(toUpdate_, updates, Component::leavesOutUpdate, "update", [](Component* c) { c->update(); });
    resumeRoutines();
    for (auto& s : systems_) s->afterUpdate();
    visit(toLateUpdate_, lateUpdates, Component::leavesOutLateUpdate, "lateUpdate", [](Component* c) { c->lateUpdate(); });
    if (timed) StartupClock::mark("first frame: start, update, routines, late update");
    for (auto& s : systems_) s->render();
    if (timed) StartupClock::mark("first frame: drawn (decoding, uploads, draws)");
    visit(toGui_, SIZE_MAX, Component::leavesOutGui, "onGUI", [](Component* c) { c->onGUI(); });
    for (auto& s : systems_) s->renderOverlay();
    for (auto& s : systems_) s->endFrame();
    // Last, so what was destroyed during the frame stays in memory through all its calls.
    flushDestroyed();
    if (timed) StartupClock::mark("first frame: GUI pass, overlay, present");

    inStep_ = false;
    currentWorld = before ? before : this;
}

// Walks by index over copied entries because a call may append and move the list. Erasing waits
// until after the loop, so no entry shifts past the index.
template <class Call>
void World::visit(std::vector<Visit>& list, std::size_t count, unsigned char moment, std::string_view what, Call call) {
    bool drop = false;
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        const Visit v = list[i];
        if (!objectSlots_->holds(v.slot)) {
            drop = true;
            continue;
        }
        Component* c = v.component;
        if (!c->started_ || !c->enabledCalled_ || !c->alive()) continue;
        guarded(c, what, [c, &call] { call(c); });
        // The component's bit for this moment is read after the call, as the call itself may set
        // it.
        drop = drop || (c->leavesOut_ & moment) != 0;
    }
    if (drop)
        std::erase_if(list, [this, moment](const Visit& v) {
            // The slot test must come first: it keeps the pointer of a freed component from being
            // read.
            return !objectSlots_->holds(v.slot) || (v.component->leavesOut_ & moment) != 0;
        });
}

void World::stepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}


// Routines --------------------------------------------------------------------------------

RoutineHandle World::startRoutine(Behaviour& owner, std::string_view name, Routine routine) {
    if (!owner.alive() || !owner.gameObject().activeInHierarchy()) {
        Log::error("{}: routine \"{}\" not started: the object is inactive", owner.name(), name);
        return {};
    }
    // From here the entry owns the coroutine, and the passes that erase entries must destroy it.
    auto h = routine.release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = &owner;
    entry->alive = Handle<Behaviour>(&owner);
    entry->id = objectSlots_->add();
    entry->name = std::string(name);
    entry->handle = h;
    const RoutineHandle handle(Handle<Behaviour>(&owner, *objectSlots_, entry->id));
    routines_.push_back(std::move(entry));
    // The first step runs right away, up to the first wait. If the routine finishes in it, the
    // returned handle already reads empty.
    runRoutine(routines_.size() - 1);
    return handle;
}

// Does not destroy the coroutine, because a routine may stop itself from inside its own step.
void World::endRoutine(RoutineEntry& e) {
    e.stopped = true;
    objectSlots_->remove(e.id);
}

void World::runRoutine(std::size_t index) {
    RoutineEntry* e = routines_[index].get();
    TB_ASSERT(!e->running, "a routine is not resumed from inside its own step");
    e->running = true;
    e->handle.resume();
    e = routines_[index].get(); // the list may have grown while the routine ran
    e->running = false;
    auto& promise = e->handle.promise();
    if (promise.error) {
        // Rethrown only to get at the message for the log; the error then ends this routine alone.
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            Log::error("{}: routine \"{}\": {}", e->alive ? e->owner->name() : std::string("?"), e->name, ex.what());
        } catch (...) {
            Log::error("routine \"{}\": unknown error", e->name);
        }
        endRoutine(*e);
    }
    if (e->handle.done()) endRoutine(*e);
    if (e->stopped) return;
    // The wait counts from this step: a routine that waits in frame 10 resumes in frame 11 at the
    // earliest. Seconds are game time, so waiting 0.5 at time 2.0 ends at 2.5.
    promise.waitFromFrame = time_.frameCount;
    promise.waitUntil = time_.time + promise.wait.seconds;
}

void World::resumeRoutines() {
    // Routines started during this loop are appended and reached too, but they have just run their
    // first step in this frame, so the frame test passes over them.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->stopped || !e->alive) continue;
        auto& p = e->handle.promise();
        if (time_.frameCount <= p.waitFromFrame) continue;
        bool ready = false;
        switch (p.wait.kind) {
        case detail::WaitKind::None:
        case detail::WaitKind::NextFrame: ready = true; break;
        // Thirty steps of 1/60 may add up to slightly less than 0.5; the tolerance keeps such a
        // wait from taking one frame more.
        case detail::WaitKind::Seconds: ready = time_.time + timeTolerance >= p.waitUntil; break;
        case detail::WaitKind::Condition: {
            bool r = false;
            // A condition that throws leaves `r` false, so the routine keeps waiting and is asked
            // again next frame. An empty condition counts as met.
            guarded(e->owner, "routine condition", [&] { r = !p.wait.until || p.wait.until(); });
            ready = r;
            break;
        }
        }
        if (ready) runRoutine(i);
    }
    std::erase_if(routines_, [this](auto& e) {
        if (!(e->stopped || !e->alive) || e->running) return false;
        objectSlots_->remove(e->id);
        e->handle.destroy();
        return true;
    });
}

void World::releaseStoppedRoutines() {
    // resumeRoutines may be walking the list by index at this moment, so nothing may be erased
    // during a step.
    if (inStep_) return; // the frame's routine step releases them
    std::erase_if(routines_, [](auto& e) {
        // A routine that stops itself is still executing here; its entry is left for a later pass.
        if (!e->stopped || e->running) return false;
        e->handle.destroy();
        return true;
    });
}

void World::stopRoutines(const Behaviour& owner, std::string_view name, bool all) {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->stopped && (all || e->name == name)) endRoutine(*e);
    releaseStoppedRoutines();
}

void World::stopRoutine(SlotTable::Id routine) {
    // Both parts must match: a handle with index 3, generation 1 does not stop a routine at index
    // 3, generation 2.
    for (auto& e : routines_)
        if (!e->stopped && e->id.index == routine.index && e->id.generation == routine.generation) endRoutine(*e);
    releaseStoppedRoutines();
}

bool World::hasRoutine(const Behaviour& owner, std::string_view name) const {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->stopped && e->name == name) return true;
    return false;
}

void World::stopRoutinesOf(const GameObject& object) {
    // The stopped test comes first, since the owner of an ended routine may already be freed and
    // must not be read.
    for (auto& e : routines_)
        if (!e->stopped && &e->owner->gameObject() == &object) endRoutine(*e);
}

} // namespace engine
