/*
 * Opens libcurl at run time and fills a table of function pointers that the request code calls
 * instead of linking to the library. curlLibrary runs load once and hands out its answer, the same
 * table or nullptr for the whole process.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

// Stores the symbol's address in `into`, whose own type sets the cast; on failure the reason is
// left in dlerror.
template <class F>
bool find(void* lib, const char* name, F& into) {
    into = reinterpret_cast<F>(::dlsym(lib, name));
    return into != nullptr;
}

const CurlLibrary* load() {
    // Static because callers keep the returned pointer; a failed load may leave it partly filled,
    // but then nullptr is returned.
    static CurlLibrary table{};
    // The runtime library's versioned name (the development package's unversioned link may
    // not be installed).
    const char* names[] = {"libcurl.so.4", "libcurl.so"};
    void* lib = nullptr;
    for (const char* name : names)
        if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) {
        Log::error("net: libcurl cannot be loaded ({}); HTTP requests fail (install the Debian package libcurl4)",
                   ::dlerror());
        return nullptr;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing symbol, so the dlerror text below describes that one.
    const bool all = find(lib, "curl_global_init", globalInit) && find(lib, "curl_easy_init", table.easyInit) &&
                     find(lib, "curl_easy_cleanup", table.easyCleanup) && find(lib, "curl_easy_setopt", table.easySetopt) &&
                     find(lib, "curl_easy_perform", table.easyPerform) && find(lib, "curl_easy_getinfo", table.easyGetinfo) &&
                     find(lib, "curl_easy_strerror", table.easyStrerror) && find(lib, "curl_url", table.url) &&
                     find(lib, "curl_url_cleanup", table.urlCleanup) && find(lib, "curl_url_set", table.urlSet) &&
                     find(lib, "curl_url_get", table.urlGet) && find(lib, "curl_free", table.free);
    if (!all) {
        Log::error("net: the libcurl that was loaded lacks {}; HTTP requests fail", ::dlerror());
        return nullptr;
    }
    // Has to succeed before the table is handed out, since easy handles rely on this global
    // set-up.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::error("net: libcurl cannot be initialised; HTTP requests fail");
        return nullptr;
    }
    return &table; // kept loaded until the process ends
}

} // namespace

const CurlLibrary* curlLibrary() {
    static std::once_flag once;
    static const CurlLibrary* library = nullptr;
    // A failure is remembered too: later calls get nullptr without another attempt or log line.
    // Threads arriving during the load wait for it.
    std::call_once(once, [] { library = load(); });
    return library;
}

} // namespace engine
