/*
 * Configures a libcurl handle for a GET and runs it, walking redirects one request at a time.
 * setUpGet must come before performGet, which reuses the same handle and replaces the address and
 * time-outs between requests. hostOf supplies the host names that decide whether a redirect may be
 * followed.
 */
#include "engine/net/curl_get.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

namespace engine {

void setUpGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs) {
    curl.easySetopt(c, CURLOPT_URL, url.c_str());
    curl.easySetopt(c, CURLOPT_HTTPGET, 1L);
    // Without this libcurl may use a process-wide alarm signal to time out name lookups, which is
    // unsafe when requests run on worker threads.
    curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // performGet follows redirects itself, after checking where they go.
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl.easySetopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

std::string hostOf(const CurlLibrary& curl, const std::string& url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl.url(), curl.urlCleanup);
    // With no flags set, an address lacking a scheme does not parse and so yields an empty host.
    if (!parsed || curl.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* host = nullptr;
    if (curl.urlGet(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    std::string out(host);
    // The string was allocated by libcurl, so it goes back through the same library's free once
    // copied.
    curl.free(host);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return out;
}

CURLcode performGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs, const std::function<void()>& restart,
                    std::string& refusedHost) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string host = hostOf(curl, url);
    for (int redirects = 0;; ++redirects) {
        const CURLcode result = curl.easyPerform(c);
        if (result != CURLE_OK) return result;
        long status = 0;
        curl.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        if (status < 300 || status > 399 || curl.easyGetinfo(c, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            !location)
            return result; // not a redirect, or one without a place to go: its answer stands
        // Checked before following: after five followed redirects, a redirect in the sixth answer
        // ends the run.
        if (redirects == kMaxRedirects) return CURLE_TOO_MANY_REDIRECTS;
        // Copied because the pointer belongs to the handle and may not outlast the next request.
        const std::string target = location;
        // An unreadable starting host refuses the redirect; otherwise two empty names would
        // compare equal.
        if (host.empty() || hostOf(curl, target) != host) {
            refusedHost = hostOf(curl, target);
            // Callers recognise a refusal by a non-empty name, so a target without a readable host
            // is reported whole.
            if (refusedHost.empty()) refusedHost = target;
            return result;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The milliseconds are truncated, so 0.4 ms left counts as 0, which libcurl would take as
        // no limit.
        if (left <= 0) return CURLE_OPERATION_TIMEDOUT;
        if (restart) restart();
        curl.easySetopt(c, CURLOPT_URL, target.c_str()); // libcurl keeps its own copy
        curl.easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left));
    }
}

} // namespace engine
