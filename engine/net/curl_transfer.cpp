// The desktop's HTTP client: libcurl, for the background GET.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/net/curl_get.h"
#include "engine/net/http_transfer.h"

namespace engine::detail {
namespace {

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string* body;
    std::size_t cap;
    bool stopAtCap = false;
    bool overCap = false;
    const std::atomic<bool>* cancel;
};

std::size_t keepBody(char* ptr, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t incoming = size * count;
    const std::size_t room = t->cap - t->body->size();
    if (incoming > room || (t->stopAtCap && incoming == room)) {
        t->body->append(ptr, std::min(incoming, room));
        t->overCap = true;
        return 0; // less than offered: ends the transfer
    }
    t->body->append(ptr, incoming);
    return incoming;
}

int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

} // namespace

TransferResult runTransfer(const std::string& url, const HttpSettings& settings, const std::atomic<bool>& cancel) {
    TransferResult out;
    initialiseCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        out.error = "cannot create an HTTP request";
        return out;
    }
    Transfer transfer{&out.body, settings.bodyCap, settings.stopAtCap, false, &cancel};
    char curlError[CURL_ERROR_SIZE] = {};
    // At least 1: libcurl reads 0 as "no time-out".
    const long timeoutMs = std::max(1L, std::lround(settings.timeoutSeconds * 1000.0));
    CURL* c = curl.get();
    setUpGet(c, url, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);

    std::string refusedHost;
    const CURLcode result = performGet(c, url, timeoutMs, [&] {
        out.body.clear(); // what the redirect itself answered
        transfer.overCap = false;
    }, refusedHost);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    if (!refusedHost.empty()) {
        out.error = fmt::format("redirect to another host refused ({})", refusedHost);
    } else if (transfer.overCap && !settings.stopAtCap) {
        out.error = fmt::format("body larger than {} bytes", settings.bodyCap);
    } else if (result != CURLE_OK && !transfer.overCap) { // the cap ends a transfer as a write error
        out.error = curlError[0] ? curlError : curl_easy_strerror(result);
    } else if (out.status >= 400) {
        out.error = fmt::format("HTTP {}", out.status);
    }
    return out;
}

} // namespace engine::detail
