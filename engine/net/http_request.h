#pragma once
// A background HTTP GET on libcurl. get() starts the transfer on a worker thread and
// returns at once; a routine waits for it across frames with
// `co_await engine::waitFor(request)`. Only http and https are fetched; redirects are
// followed within the host asked (at most five), never to another host; the whole request
// is bounded by a time-out and the body by a size cap.
//
// Results are read on the main thread once isDone() has answered true. Any failure leaves
// a non-empty error(): the transfer's own ("Could not connect to server", "Timeout was
// reached" ...), "HTTP <status>" for a status of 400 or more, "redirect to another host
// refused (<host>)", or "body larger than <cap>
// bytes" (the body then holds the first <cap> bytes; with stopAtCap that is no error).
//
// Trace: "http.request" {url} when started and "http.done" {url, status, bytes, error} the
// first time isDone() sees the end; the url is shown without its query or fragment.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/routine.h"

namespace engine {

/// How a request is bounded and answered. A world holds the ones its requests use when they
/// are given none (`world.service<HttpSettings>()`, from the project settings).
struct HttpSettings {
    /// Whole-request time-out in seconds (connecting included).
    double timeoutSeconds = 10.0;
    /// Largest body accepted, in bytes.
    std::size_t bodyCap = 1u << 20;
    /// The body is wanted only up to the cap: the transfer ends there without an error (a
    /// probe that reads the start of a page).
    bool stopAtCap = false;
    /// isDone() waits for the transfer to end (at most the time-out), so the frame that
    /// sees the result does not depend on how fast frames go (headless runs).
    bool finishBeforeAnswering = false;
};

class HttpRequest : public AsyncOperation {
public:
    /// Starts a GET of `url` in the background, with the current world's HttpSettings.
    static std::shared_ptr<HttpRequest> get(std::string url);
    static std::shared_ptr<HttpRequest> get(std::string url, const HttpSettings& settings);

    /// Cancels a transfer still running and waits for its worker (at most about a second).
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool isDone() const override;

    const std::string& url() const { return url_; }
    /// The response status (0 when no response arrived). Valid once done.
    long status() const { return status_; }
    /// Empty on success. Valid once done.
    const std::string& error() const { return error_; }
    /// The response body as received (at most the cap). Valid once done.
    const std::string& body() const { return body_; }

    /// The url without query and fragment, as the trace and the log show it.
    static std::string displayUrl(std::string_view url);

private:
    HttpRequest(std::string url, const HttpSettings& settings);
    void run();

    std::string url_;
    HttpSettings settings_;
    long status_ = 0;
    std::string error_;
    std::string body_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};
    mutable bool reported_ = false;
    std::thread worker_;
};

} // namespace engine
