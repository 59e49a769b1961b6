#pragma once
// The one way this program sets up an HTTP GET on a libcurl handle: http and https only (also
// after redirects), at most 5 redirects, no signals, one time-out for connecting and for the
// whole transfer. Callers add their own body handling.

#include <string>

#include "engine/net/curl_library.h"

namespace engine {

/// Sets `c` (made through `curl`) up to GET `url`, giving up after `timeoutMs` milliseconds
/// (0 means no limit in libcurl, so callers pass at least 1).
void setUpGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs);

} // namespace engine
