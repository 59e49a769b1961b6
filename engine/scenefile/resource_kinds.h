#pragma once
// The file extensions behind each resource kind, so that a scene file's resource paths can
// be checked for existence (on the loader's worker thread) without calling any module's
// loader. The engine's own kinds are known from the start; a module with a new kind adds
// it here before scenes that use it are loaded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceKinds {
public:
    /// Reads a resource of a kind completely: true when it is good, otherwise false with what
    /// is wrong in `error` (naming its file and field). Must be safe on any thread.
    using Check = bool (*)(std::string_view path, std::string& error);

    /// Registers (or replaces) the extensions tried, in order, for a kind ("sound clip").
    static void add(std::string kind, std::vector<std::string> extensions);
    /// As add, with a check that scene files run on every path of the kind, so that a broken
    /// resource (not only a missing one) refuses the scene with its own message.
    static void add(std::string kind, std::vector<std::string> extensions, Check check);
    /// The kind's check; nullptr when it has none.
    static Check check(std::string_view kind);
    /// The extensions of the kind; nullopt for a kind nobody registered.
    static std::optional<std::vector<std::string>> extensions(std::string_view kind);
    /// Whether the resource exists in one of the resource roots. For an unknown kind the
    /// path is tried as given and with every extension of the known kinds.
    static bool exists(std::string_view kind, std::string_view path);
};

} // namespace engine
