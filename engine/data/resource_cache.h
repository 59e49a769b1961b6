#pragma once
// The by-path cache behind a resource type's load(): one shared instance per resource path.
// Scenes may be built (and their resources decoded) on several threads at once, so every
// call takes the cache's lock, and a load() decodes outside it:
//
//   if (auto hit = cache.find(key)) return hit;
//   auto loaded = decode(file);            // no lock held: other paths load meanwhile
//   return cache.keep(key, std::move(loaded));
//
// Two threads may decode the same path at once; keep() hands both the first one cached.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

/// How long a cache keeps what it hands out.
enum class CacheHold {
    /// While anyone uses it: a resource nobody holds any more is freed, and read again when
    /// next asked for.
    Weak,
    /// Until clear().
    Strong,
};

template <class T, CacheHold hold = CacheHold::Weak>
class ResourceCache {
public:
    /// The cached (and, held weakly, still alive) resource of `key`, or nullptr.
    std::shared_ptr<T> find(std::string_view key) const {
        std::lock_guard lock(mutex_);
        auto it = byKey_.find(key);
        return it == byKey_.end() ? nullptr : live(it->second);
    }

    /// Caches `loaded` under `key` and returns it, unless a live resource is cached there
    /// already (another thread loaded the same path meanwhile): then returns that one, so
    /// one copy stays shared.
    std::shared_ptr<T> keep(std::string_view key, std::shared_ptr<T> loaded) {
        std::lock_guard lock(mutex_);
        auto it = byKey_.find(key);
        if (it == byKey_.end()) {
            byKey_.emplace(std::string(key), loaded);
        } else if (auto existing = live(it->second)) {
            return existing;
        } else {
            it->second = loaded;
        }
        return loaded;
    }

    /// True the first time it is asked for `key` since the last clear(): for logging a
    /// resource that is missing or broken once, not at every load.
    bool firstReport(std::string_view key) {
        std::lock_guard lock(mutex_);
        return reported_.emplace(key).second;
    }

    /// Whether `key` was reported before (since the last clear()), without reporting it.
    bool reported(std::string_view key) const {
        std::lock_guard lock(mutex_);
        return reported_.find(key) != reported_.end();
    }

    /// A file that exists but could not be decoded: load() is not tried again for it (until
    /// clear()), so a broken picture or sound costs one decode and one message.
    void markBroken(std::string_view key) {
        std::lock_guard lock(mutex_);
        broken_.emplace(key);
    }
    bool broken(std::string_view key) const {
        std::lock_guard lock(mutex_);
        return broken_.find(key) != broken_.end();
    }

    /// Every resource cached and alive now.
    std::vector<std::shared_ptr<T>> alive() const {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<T>> out;
        for (const auto& [key, slot] : byKey_)
            if (auto r = live(slot)) out.push_back(std::move(r));
        return out;
    }

    /// Forgets every resource and every report (resources in use stay alive with their users).
    void clear() {
        std::lock_guard lock(mutex_);
        byKey_.clear();
        reported_.clear();
        broken_.clear();
    }

private:
    using Slot = std::conditional_t<hold == CacheHold::Weak, std::weak_ptr<T>, std::shared_ptr<T>>;
    static std::shared_ptr<T> live(const Slot& s) {
        if constexpr (hold == CacheHold::Weak)
            return s.lock();
        else
            return s;
    }

    mutable std::mutex mutex_;
    std::map<std::string, Slot, std::less<>> byKey_;
    std::set<std::string, std::less<>> reported_;
    std::set<std::string, std::less<>> broken_;
};

} // namespace engine
