// The background GET: starting it, waiting for it, reporting it. The transfer itself
// (HttpRequest::run, on the worker thread) is the platform's: curl_transfer.cpp on the
// desktop, fetch_transfer.cpp in the browser.
#include "engine/net/http_request.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace engine {

std::string HttpRequest::displayUrl(std::string_view url) {
    // With neither character present the search yields npos and substr keeps the whole string;
    // "a/b?x=1#y" becomes "a/b".
    return std::string(url.substr(0, url.find_first_of("?#")));
}

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url) {
    return get(std::move(url), World::current().service<HttpSettings>());
}

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url, const HttpSettings& settings) {
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<HttpRequest> r(new HttpRequest(std::move(url), settings));
    Trace::emit("http.request", {{"url", displayUrl(r->url_)}});
    // The worker gets a raw pointer on purpose: a shared one would keep the request alive until
    // the transfer ended, and the destructor could then run on the worker and try to join itself.
    r->worker_ = std::thread([raw = r.get()] { raw->run(); });
    return r;
}

HttpRequest::HttpRequest(std::string url, const HttpSettings& settings) : url_(std::move(url)), settings_(settings) {
    if (settings_.timeoutSeconds <= 0) settings_.timeoutSeconds = HttpSettings{}.timeoutSeconds;
#if defined(__EMSCRIPTEN__)
    // The browser's fetch answers on the page's thread, the one that would wait here.
    settings_.finishBeforeAnswering = false;
#endif
}

HttpRequest::~HttpRequest() {
    // Set before joining, or the join would sit out the rest of the transfer.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

bool HttpRequest::isDone() const {
    if (settings_.finishBeforeAnswering)
        while (!finished_.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Pairs with the release store in run(), which makes the worker's writes to the results
    // visible here.
    if (!finished_.load(std::memory_order_acquire)) return false;
    if (!reported_) {
        reported_ = true;
        Trace::emit("http.done", {{"url", displayUrl(url_)},
                                  {"status", static_cast<long long>(status_)},
                                  {"bytes", static_cast<long long>(body_.size())},
                                  {"error", error_}});
        if (!error_.empty()) Log::info("http: {}: {}", displayUrl(url_), error_);
    }
    return true;
}

} // namespace engine
