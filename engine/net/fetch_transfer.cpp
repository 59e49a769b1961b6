// The browser's HTTP client: the browser's own fetch, for the background GET. The browser
// follows redirects itself; it reaches another host only where that host allows the page to
// (cross-origin rules).
#include <algorithm>
#include <cstring>

#include <emscripten/fetch.h>
#include <fmt/format.h>

#include "engine/net/http_transfer.h"

namespace engine {
namespace detail {

TransferResult runTransfer(const std::string& url, const HttpSettings& settings, const std::atomic<bool>& cancel) {
    TransferResult out;
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        out.error = "only http and https are fetched";
        return out;
    }
    if (cancel.load()) {
        out.error = "cancelled";
        return out;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // Synchronous: this runs on the request's own worker thread, never on the page's.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, settings.timeoutSeconds * 1000.0));
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        out.error = "cannot create an HTTP request";
        return out;
    }
    out.status = fetch->status;
    const std::size_t bytes = static_cast<std::size_t>(fetch->numBytes);
    if (fetch->data && bytes > 0) out.body.assign(fetch->data, std::min(bytes, settings.bodyCap));
    if (bytes > settings.bodyCap && !settings.stopAtCap) {
        out.error = fmt::format("body larger than {} bytes", settings.bodyCap);
    } else if (out.status == 0) {
        out.error = fetch->statusText[0] ? fetch->statusText : "no answer (offline, refused or timed out)";
    } else if (out.status >= 400) {
        out.error = fmt::format("HTTP {}", out.status);
    }
    emscripten_fetch_close(fetch);
    return out;
}

} // namespace detail
} // namespace engine
