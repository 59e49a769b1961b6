/*
 * Logs a failed assertion with a shortened source path, then aborts if the caller marked it fatal.
 */
#include "engine/core/assert.h"

#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"

namespace engine::detail {

void assertFailed(const char* condition, const char* message, const char* file, int line, bool fatal) {
    std::string_view path(file);
    // Cuts at the first "engine/", so "/work/engine/core/a.cpp" is logged as "engine/core/a.cpp".
    if (auto pos = path.find("engine/"); pos != std::string_view::npos) path = path.substr(pos);
    else if (auto src = path.find("src/"); src != std::string_view::npos) path = path.substr(src);
    Log::error("assertion failed: {}: {} ({}:{})", condition, message, path, line);
    if (fatal) std::abort();
}

} // namespace engine::detail
