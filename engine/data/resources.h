#pragma once
// App resources by path without file extension ("sounds/guitar/string_0"), looked up in
// an ordered list of root folders (the build's generated assets, then the source assets).
// Paths are relative and may not leave the roots: absolute paths and ".." are refused.
// A missing resource reads as absent; nothing here throws.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
public:
    static void setRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& roots();

    /// The first existing file for the path with one of the extensions (tried in order,
    /// in each root in order).
    static std::optional<std::filesystem::path> findFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions);
    /// Whether findFile() would find one (without making its path).
    static bool exists(std::string_view path, std::initializer_list<std::string_view> extensions);
    /// A text resource (.txt, .json, .xml, or the path as given).
    static std::optional<std::string> loadText(std::string_view path);
    /// The game's own copy under "Game/" if there is one, else the shared default under
    /// "Model/". Returns the text and reports which prefix it came from.
    static std::optional<std::string> loadTextGameFirst(std::string_view path, std::string* foundPath = nullptr);
    /// Whether a resource path is well-formed: relative, no "..", no empty parts.
    static bool isSafePath(std::string_view path);
};

} // namespace engine
