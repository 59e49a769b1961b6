// The desktop's HTTP client: libcurl's easy interface, for the background GET and for the
// blocking connectivity probe.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/net/connection_probe.h"
#include "engine/net/http_transfer.h"

namespace engine {
namespace {

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// The one way a GET is set up: http and https only (also after redirects), at most 5
/// redirects, no signals, one time-out for connecting and for the whole transfer (0 means
/// no limit in libcurl, so callers pass at least 1).
void setUpGet(CURL* c, const std::string& url, long timeoutMs) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

struct Transfer {
    std::string* body;
    std::size_t cap;
    bool overCap = false;
    const std::atomic<bool>* cancel;
};

std::size_t keepBody(char* ptr, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t incoming = size * count;
    const std::size_t room = t->cap - t->body->size();
    if (incoming > room) {
        t->body->append(ptr, room);
        t->overCap = true;
        return 0; // less than offered: ends the transfer
    }
    t->body->append(ptr, incoming);
    return incoming;
}

int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

/// Keeps the first bytes of the body and then stops the transfer: the probe only ever
/// looks at the start of the page.
struct BodyPrefix {
    std::string data;
    std::size_t want = 0;
};

std::size_t keepPrefix(char* ptr, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<BodyPrefix*>(user);
    const std::size_t incoming = size * count;
    const std::size_t take = std::min(incoming, body->want - body->data.size());
    body->data.append(ptr, take);
    // Returning less than was offered ends the transfer (reported as a write error).
    return body->data.size() == body->want ? 0 : incoming;
}

} // namespace

namespace detail {

TransferResult runTransfer(const std::string& url, const HttpSettings& settings, const std::atomic<bool>& cancel) {
    TransferResult out;
    initialiseCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        out.error = "cannot create an HTTP request";
        return out;
    }
    Transfer transfer{&out.body, settings.bodyCap, false, &cancel};
    char curlError[CURL_ERROR_SIZE] = {};
    const long timeoutMs = std::max(1L, static_cast<long>(settings.timeoutSeconds * 1000.0));
    CURL* c = curl.get();
    setUpGet(c, url, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);

    const CURLcode result = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    if (transfer.overCap) {
        out.error = fmt::format("body larger than {} bytes", settings.bodyCap);
    } else if (result != CURLE_OK) {
        out.error = curlError[0] ? curlError : curl_easy_strerror(result);
    } else if (out.status >= 400) {
        out.error = fmt::format("HTTP {}", out.status);
    }
    return out;
}

} // namespace detail

bool probeConnection(const std::string& url, std::string_view marker, double timeoutSeconds, std::size_t readLength,
                     std::string_view who) {
    initialiseCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        Log::error("{}: cannot create an HTTP request", who);
        return false;
    }
    BodyPrefix body;
    body.want = readLength;
    body.data.reserve(readLength);
    // At least 1: the client reads 0 as "wait for ever".
    const long timeoutMs = std::max(1L, std::lround(timeoutSeconds * 1000.0));
    CURL* c = curl.get();
    setUpGet(c, url, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepPrefix);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);

    const CURLcode result = curl_easy_perform(c);
    const bool stoppedByUs = result == CURLE_WRITE_ERROR && body.data.size() == readLength;
    if (result != CURLE_OK && !stoppedByUs) {
        Log::info("{}: {} ({})", who, curl_easy_strerror(result), url);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 298) {
        Log::info("{}: status {} ({})", who, status, url);
        return false;
    }
    if (marker.empty()) return true;
    return body.data.find(marker) != std::string::npos;
}

} // namespace engine
