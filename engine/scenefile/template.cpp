#include "engine/scenefile/template.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"
#include "engine/scenefile/scene_builder.h"

namespace engine {
namespace {

ResourceCache<Template, CacheHold::Strong>& cache() {
    static ResourceCache<Template, CacheHold::Strong> c;
    return c;
}

// Templates being read on this thread, outermost first: a template that references itself
// (directly or through others) is only checked for existence the second time round.
thread_local std::vector<std::string> reading;

bool isBeingRead(std::string_view path) { return std::find(reading.begin(), reading.end(), path) != reading.end(); }

} // namespace

std::shared_ptr<Template> Template::load(std::string_view path) {
    std::string error;
    auto t = load(path, error);
    if (!t) Log::error("{}", error);
    return t;
}

std::shared_ptr<Template> Template::load(std::string_view path, std::string& error, const SceneRules& rules) {
    auto& c = cache();
    if (auto t = c.find(path)) return t;
    const std::string key(path);
    auto file = Resources::findFile(path, {".json"});
    if (!file) {
        error = Resources::isSafePath(path) ? fmt::format("no template \"{}\"", path)
                                            : fmt::format("\"{}\" is not a resource path", path);
        return nullptr;
    }
    if (isBeingRead(key)) {
        // A cycle: the outer read of this template checks the rest. Hand back a placeholder
        // that the outer read replaces in the cache; nothing instantiates it meanwhile.
        return std::make_shared<Template>(key, std::make_shared<SceneDocument>());
    }
    reading.push_back(key);
    auto doc = readSceneDocument(key + ".json", true, error, rules);
    reading.pop_back();
    if (!doc) return nullptr;
    return c.keep(key, std::make_shared<Template>(key, std::move(doc)));
}

std::string Template::copyCycle(std::string_view path) {
    auto first = std::find(reading.begin(), reading.end(), path);
    if (first == reading.end()) return {};
    std::string chain;
    for (auto it = first; it != reading.end(); ++it) chain += *it + " -> ";
    return chain.append(path);
}

void Template::clearCache() { cache().clear(); }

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
