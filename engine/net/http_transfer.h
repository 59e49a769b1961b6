#pragma once
// Engine-internal: one GET run to its end on the calling thread, by the platform's HTTP
// client (libcurl on the desktop, the browser's fetch in the browser). HttpRequest runs it
// on its worker thread.

#include <atomic>
#include <string>

#include "engine/net/http_request.h"

namespace engine::detail {

struct TransferResult {
    long status = 0;   ///< 0 when no response arrived
    std::string body;  ///< at most settings.bodyCap bytes
    std::string error; ///< empty on success
};

/// The whole request is bounded by settings.timeoutSeconds and the body by settings.bodyCap
/// (the first <cap> bytes kept; "body larger than <cap> bytes" unless settings.stopAtCap);
/// `cancel` ends it early. Only http and https are fetched.
TransferResult runTransfer(const std::string& url, const HttpSettings& settings, const std::atomic<bool>& cancel);

} // namespace engine::detail
