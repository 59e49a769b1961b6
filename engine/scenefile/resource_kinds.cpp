/*
 * Keeps one process-wide table, guarded by a mutex, that maps resource kinds to file extensions
 * and, for some kinds, to a check function. Registration writes to the table, while look-ups hand
 * back copies, so callers use the results with no lock held. Existence tests copy the extensions
 * they need first and only then ask Resources, which keeps file access outside the lock.
 */
#include "engine/scenefile/resource_kinds.h"

#include <map>
#include <mutex>

#include "engine/data/resources.h"

namespace engine {
namespace {

struct KindTable {
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>, std::less<>> kinds{
        {"sprite", {".png"}},
        {"texture", {".png"}},
        {"sound clip", {".wav", ".ogg"}},
        {"font", {".ttf", ".otf"}},
        {"template", {".json"}},
        {"text", {".txt", ".json", ".xml"}},
    };
    std::map<std::string, ResourceKinds::Check, std::less<>> checks;
};

// Built on the first call, so static initialisers of other files can register kinds too.
KindTable& table() {
    static KindTable t;
    return t;
}

bool existsWith(std::string_view path, const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions)
        if (Resources::exists(path, {ext})) return true;
    return false;
}

} // namespace

void ResourceKinds::add(std::string kind, std::vector<std::string> extensions) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Replaces the extensions only; a check registered earlier for the kind stays in force.
    t.kinds[std::move(kind)] = std::move(extensions);
}

void ResourceKinds::add(std::string kind, std::vector<std::string> extensions, Check check) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // The check is stored first because the next line moves kind away.
    t.checks[kind] = check;
    t.kinds[std::move(kind)] = std::move(extensions);
}

ResourceKinds::Check ResourceKinds::check(std::string_view kind) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.checks.find(kind);
    return it == t.checks.end() ? nullptr : it->second;
}

std::optional<std::vector<std::string>> ResourceKinds::extensions(std::string_view kind) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.kinds.find(kind);
    if (it == t.kinds.end()) return std::nullopt;
    return it->second;
}

bool ResourceKinds::exists(std::string_view kind, std::string_view path) {
    // extensions() takes the lock itself and std::mutex is not recursive, so the lock must not be
    // held here.
    if (auto ext = extensions(kind)) return existsWith(path, *ext);
    if (Resources::exists(path, {""})) return true;
    std::vector<std::string> all;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        for (auto& [k, exts] : t.kinds) all.insert(all.end(), exts.begin(), exts.end());
    }
    return existsWith(path, all);
}

} // namespace engine
