#pragma once
// Reading files that come from outside the program (scenes, templates, the project
// settings, touch scripts, the settings store, text resources): only regular files are
// read (a FIFO, a device such as /dev/zero or a folder is refused without blocking), and
// never more than a cap of bytes, so no file can hang the program or exhaust its memory.
// Every refusal is one message naming the file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Size caps of the files the engine reads (bytes).
struct InputLimits {
    /// Scene and template files, the project settings, touch scripts, text resources.
    static constexpr std::size_t maxDocumentBytes = 16u << 20;
    /// The settings store (a few keys; anything larger is not ours).
    static constexpr std::size_t maxSettingsBytes = 1u << 20;
};

/// Why a file was not read.
enum class InputFault { None, Unreadable, NotRegular, TooLarge };

/// The whole file, or nullopt with "<file>: <why>" in `error`: "cannot be read (<the
/// system's reason>)", "is not a regular file", "is larger than N bytes (the limit)"; the
/// kind of fault in `fault` when given.
std::optional<std::string> readInputFile(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string& error, InputFault* fault = nullptr);

/// Whether the path names a regular file (after symbolic links); false for FIFOs,
/// devices, sockets and folders. Never blocks.
bool isRegularInputFile(const std::filesystem::path& file);

} // namespace engine
