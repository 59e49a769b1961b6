/*
 * Finds resources by joining each root, the path and each extension in turn, and reads the text
 * ones. findFile() and exists() share one search, which checks the path first; loadText() builds
 * on findFile(). The root list has no lock, so setRoots() must finish before other threads look
 * anything up.
 */
#include "engine/data/resources.h"

#include "engine/core/log.h"
#include "engine/data/input_file.h"

#include <sys/stat.h>

namespace engine {
namespace {
std::vector<std::filesystem::path>& rootList() {
    static std::vector<std::filesystem::path> r{"assets"};
    return r;
}
} // namespace

void Resources::setRoots(std::vector<std::filesystem::path> roots) { rootList() = std::move(roots); }

const std::vector<std::filesystem::path>& Resources::roots() { return rootList(); }

// The loop runs while start <= size so that a trailing slash is caught: for "a/" the second part
// starts at 2, the size itself, and is empty.
bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // stat() takes a C string, which ends at the first NUL, so it would see a shorter name than
    // the one checked.
    return path.find('\0') == std::string_view::npos;
}

namespace {
// The first candidate that is a regular file, or nullptr. Candidates are put together in a
// buffer kept by each thread, so that a look-up allocates nothing once warm: a scene looks
// up every picture, clip and template it names, and scenes load on worker threads.
const std::string* locate(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!Resources::isSafePath(path)) return nullptr;
    thread_local std::string candidate;
    // With roots in the outer loop, an earlier root's last extension wins over a later root's
    // first.
    for (const auto& root : rootList()) {
        for (std::string_view ext : extensions) {
            candidate.assign(root.native());
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            candidate.append(path);
            candidate.append(ext);
            struct stat st {};
            // The result points into this thread's buffer and is overwritten by its next look-up,
            // so findFile() copies it at once.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return &candidate;
        }
    }
    return nullptr;
}
} // namespace

std::optional<std::filesystem::path> Resources::findFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions) {
    if (const std::string* found = locate(path, extensions)) return std::filesystem::path(*found);
    return std::nullopt;
}

bool Resources::exists(std::string_view path, std::initializer_list<std::string_view> extensions) {
    return locate(path, extensions) != nullptr;
}

std::optional<std::string> Resources::loadText(std::string_view path) {
    auto file = findFile(path, {".txt", ".json", ".xml", ""});
    if (!file) return std::nullopt;
    std::string error;
    auto text = readInputFile(*file, InputLimits::maxDocumentBytes, error);
    if (!text) Log::error("resources: {}", error);
    return text;
}

// foundPath gets the prefixed path without an extension, and stays untouched when neither prefix
// yields a text.
std::optional<std::string> Resources::loadTextGameFirst(std::string_view path, std::string* foundPath) {
    for (std::string_view prefix : {"Game/", "Model/"}) {
        std::string full = std::string(prefix) + std::string(path);
        if (auto text = loadText(full)) {
            if (foundPath) *foundPath = full;
            return text;
        }
    }
    return std::nullopt;
}

} // namespace engine
