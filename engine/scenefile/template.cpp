#include "engine/scenefile/template.h"

#include <map>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/scenefile/scene_builder.h"

namespace engine {
namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Templates being read on this thread: a template that references itself (directly or
// through others) is only checked for existence the second time round.
thread_local std::set<std::string, std::less<>> reading;

} // namespace

std::shared_ptr<Template> Template::load(std::string_view path) {
    std::string error;
    auto t = load(path, error);
    if (!t) Log::error("{}", error);
    return t;
}

std::shared_ptr<Template> Template::load(std::string_view path, std::string& error) {
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.templates.find(path); it != c.templates.end()) return it->second;
    }
    const std::string key(path);
    auto file = Resources::findFile(path, {".json"});
    if (!file) {
        error = Resources::isSafePath(path) ? fmt::format("no template \"{}\"", path)
                                            : fmt::format("\"{}\" is not a resource path", path);
        return nullptr;
    }
    if (reading.contains(key)) {
        // A cycle: the outer read of this template checks the rest. Hand back a placeholder
        // that the outer read replaces in the cache; nothing instantiates it meanwhile.
        return std::make_shared<Template>(key, std::make_shared<SceneDocument>());
    }
    reading.insert(key);
    auto doc = readSceneDocument(key + ".json", true, error);
    reading.erase(key);
    if (!doc) return nullptr;
    auto t = std::make_shared<Template>(key, std::move(doc));
    std::lock_guard lock(c.mutex);
    // Another thread may have read it meanwhile; keep one shared copy.
    auto [it, inserted] = c.templates.emplace(key, t);
    return it->second;
}

void Template::clearCache() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.templates.clear();
}

GameObject* Template::instantiate(World& world, Transform* parent) const {
    if (!doc_ || doc_->objects.empty()) {
        Log::error("{}: template has no objects to copy", path_);
        return nullptr;
    }
    std::string error;
    auto objects = buildSceneDocument(world, *doc_, parent, error);
    if (!error.empty()) Log::error("{}", error);
    return objects.empty() ? nullptr : objects.front();
}

} // namespace engine
