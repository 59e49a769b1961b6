// The desktop's transfer of the background GET: libcurl, loaded at the first request.
#include "engine/net/http_request.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/net/curl_get.h"
#include "engine/net/curl_library.h"

namespace engine {
namespace {

// What the libcurl callbacks need from one request, passed to them as their user pointer. It
// borrows the body and the cancel flag from the HttpRequest.
struct Transfer {
    std::string* body;
    std::size_t cap;
    bool stopAtCap = false;
    bool overCap = false;
    const std::atomic<bool>* cancel;
};

// Appends a chunk up to the cap. The body never grows past the cap here, so `room` cannot wrap
// below zero. With a cap of 10 and 8 bytes held, a chunk of 5 adds 2 and ends the transfer; a
// chunk of exactly 2 is accepted whole, but with stopAtCap it also ends the transfer.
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

// A non-zero answer makes libcurl abort, which is how the destructor's cancel reaches a running
// transfer.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

} // namespace

// Runs on the worker thread and leaves its outcome in status_, body_ and error_. Each way out sets
// finished_ last, since isDone waits for that flag.
void HttpRequest::run() {
    const CurlLibrary* lib = curlLibrary();
    if (!lib) {
        error_ = noCurlError;
        finished_.store(true, std::memory_order_release);
        return;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easyInit(), lib->easyCleanup);
    if (!curl) {
        error_ = "cannot create an HTTP request";
        finished_.store(true, std::memory_order_release);
        return;
    }
    Transfer transfer{&body_, settings_.bodyCap, settings_.stopAtCap, false, &cancel_};
    char curlError[CURL_ERROR_SIZE] = {};
    // At least 1: libcurl reads 0 as "no time-out".
    const long timeoutMs = std::max(1L, std::lround(settings_.timeoutSeconds * 1000.0));
    CURL* c = curl.get();
    setUpGet(*lib, c, url_, timeoutMs);
    lib->easySetopt(c, CURLOPT_WRITEFUNCTION, keepBody);
    lib->easySetopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress reporting is off by default in libcurl, and checkCancel would then not be called.
    lib->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
    lib->easySetopt(c, CURLOPT_XFERINFODATA, &transfer);
    lib->easySetopt(c, CURLOPT_ERRORBUFFER, curlError);

    std::string refusedHost;
    const CURLcode result = performGet(*lib, c, url_, timeoutMs, [&] {
        body_.clear(); // what the redirect itself answered
        transfer.overCap = false;
    }, refusedHost);
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status_);
    // Tested first because a refused redirect comes back as CURLE_OK with a 3xx status, which no
    // later branch would report.
    if (!refusedHost.empty()) {
        error_ = fmt::format("redirect to another host refused ({})", refusedHost);
    } else if (transfer.overCap && !settings_.stopAtCap) {
        error_ = fmt::format("body larger than {} bytes", settings_.bodyCap);
    } else if (result != CURLE_OK && !transfer.overCap) { // the cap ends a transfer as a write error
        // The buffer holds the detailed message when libcurl wrote one; the generic text for the
        // code is the fallback.
        error_ = curlError[0] ? curlError : lib->easyStrerror(result);
    } else if (status_ >= 400) {
        error_ = fmt::format("HTTP {}", status_);
    }
    // The release store pairs with the acquire load in isDone, making the plain result fields
    // visible to the reading thread; nothing may write them after this.
    finished_.store(true, std::memory_order_release);
}

} // namespace engine
