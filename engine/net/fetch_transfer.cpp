// The browser's transfer of the background GET: the browser's own fetch. The browser follows
// redirects itself; it reaches another host only where that host allows the page to
// (cross-origin rules).
#include "engine/net/http_request.h"

#include <algorithm>
#include <cstring>

#include <emscripten/fetch.h>
#include <fmt/format.h>

namespace engine {

void HttpRequest::run() {
    if (!url_.starts_with("http://") && !url_.starts_with("https://")) {
        error_ = "only http and https are fetched";
    } else if (cancel_.load()) {
        error_ = "cancelled";
    } else {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        // Synchronous: this runs on the request's own worker thread, never on the page's.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, settings_.timeoutSeconds * 1000.0));
        if (emscripten_fetch_t* fetch = emscripten_fetch(&attr, url_.c_str())) {
            status_ = fetch->status;
            const std::size_t bytes = static_cast<std::size_t>(fetch->numBytes);
            if (fetch->data && bytes > 0) body_.assign(fetch->data, std::min(bytes, settings_.bodyCap));
            if (bytes > settings_.bodyCap && !settings_.stopAtCap) {
                error_ = fmt::format("body larger than {} bytes", settings_.bodyCap);
            } else if (status_ == 0) {
                error_ = fetch->statusText[0] ? fetch->statusText : "no answer (offline, refused or timed out)";
            } else if (status_ >= 400) {
                error_ = fmt::format("HTTP {}", status_);
            }
            emscripten_fetch_close(fetch);
        } else {
            error_ = "cannot create an HTTP request";
        }
    }
    finished_.store(true, std::memory_order_release);
}

} // namespace engine
