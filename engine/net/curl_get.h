#pragma once
// The one way this program makes an HTTP GET on a libcurl handle: http and https only, no
// signals, one time-out for connecting and for the whole transfer, redirects followed by
// performGet itself and only within the host asked (a server cannot send the program on to
// another one). Callers add their own body handling.

#include <functional>
#include <string>

#include "engine/net/curl_library.h"

namespace engine {

/// Redirects followed at most, within one host.
inline constexpr int kMaxRedirects = 5;

/// Sets `c` (made through `curl`) up to GET `url`, giving up after `timeoutMs` milliseconds
/// (0 means no limit in libcurl, so callers pass at least 1).
void setUpGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs);

/// Runs the GET that setUpGet(curl, c, url, timeoutMs) set up. A redirect to the same host (another
/// scheme or port of it included) is followed, at most kMaxRedirects times, all within the one
/// time-out; `restart` runs before each further request, so the caller drops what the
/// redirect's own answer wrote. A redirect to another host is not followed: `refusedHost`
/// names that host and the redirect's answer stands (CURLE_OK, its 3xx status).
CURLcode performGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs, const std::function<void()>& restart,
                    std::string& refusedHost);

/// The host of an absolute http(s) address, in lower case; empty when it has none.
std::string hostOf(const CurlLibrary& curl, const std::string& url);

} // namespace engine
