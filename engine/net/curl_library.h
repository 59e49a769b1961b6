#pragma once
// libcurl, loaded when the first HTTP request is made rather than with the program: most runs
// never make one (a grown-up opens the privacy policy), and the library with everything it
// depends on costs a few milliseconds of every start. The header gives the types and
// constants; the functions are reached through the table below.

#include <curl/curl.h>

namespace engine {

struct CurlLibrary {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    const char* (*easyStrerror)(CURLcode);
    CURLU* (*url)();
    void (*urlCleanup)(CURLU*);
    CURLUcode (*urlSet)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*urlGet)(const CURLU*, CURLUPart, char**, unsigned int);
    void (*free)(void*);
};

/// The library, loaded and initialised at the first call (thread-safe; later calls only
/// read). nullptr when it cannot be loaded: logged once, naming the file and the package.
const CurlLibrary* curlLibrary();

/// What a request reports when the library cannot be loaded.
inline constexpr const char* noCurlError = "no HTTP support here (libcurl cannot be loaded)";

} // namespace engine
