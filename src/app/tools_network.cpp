// The connectivity probe, on libcurl's easy interface (loaded at the first probe).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/log.h"
#include "engine/net/curl_get.h"
#include "src/app/tools.h"

namespace Helpers {
namespace {

struct ProbeSettings {
    std::string url = Tools::defaultProbeUrl;
    std::string marker = Tools::defaultProbeMarker;
    double timeout = Tools::defaultProbeTimeout;
};

ProbeSettings& settings() {
    static ProbeSettings s;
    return s;
}

/// Keeps the first bytes of the body and then stops the transfer: the probe only ever
/// looks at the start of the page.
struct BodyPrefix {
    char data[Tools::probeReadLength] = {};
    std::size_t size = 0;
};

std::size_t keepPrefix(char* ptr, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<BodyPrefix*>(user);
    const std::size_t incoming = size * count;
    const std::size_t room = sizeof(body->data) - body->size;
    const std::size_t take = incoming < room ? incoming : room;
    std::memcpy(body->data + body->size, ptr, take);
    body->size += take;
    // Returning less than was offered ends the transfer (reported as a write error).
    return body->size == sizeof(body->data) ? 0 : incoming;
}

} // namespace

void Tools::setProbe(std::string url, std::string marker) {
    settings().url = std::move(url);
    settings().marker = std::move(marker);
}

void Tools::setProbeTimeout(double seconds) {
    settings().timeout = seconds > 0 ? std::clamp(seconds, 0.001, maxProbeTimeout) : defaultProbeTimeout;
}

double Tools::probeTimeout() { return settings().timeout; }

const std::string& Tools::probeUrl() { return settings().url; }
const std::string& Tools::probeMarker() { return settings().marker; }

bool Tools::internetNetworkAvailable() {
    const engine::CurlLibrary* lib = engine::curlLibrary();
    if (!lib) return false; // told once where it was loaded
    const ProbeSettings& s = settings();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easyInit(), lib->easyCleanup);
    if (!curl) {
        engine::Log::error("Tools.internetNetworkAvailable: cannot create an HTTP request");
        return false;
    }
    BodyPrefix body;
    // At least 1: the client reads 0 as "wait for ever".
    const long timeoutMs = std::max(1L, std::lround(std::min(s.timeout, maxProbeTimeout) * 1000.0));
    CURL* c = curl.get();
    engine::setUpGet(*lib, c, s.url, timeoutMs);
    lib->easySetopt(c, CURLOPT_WRITEFUNCTION, keepPrefix);
    lib->easySetopt(c, CURLOPT_WRITEDATA, &body);

    const CURLcode result = lib->easyPerform(c);
    const bool stoppedByUs = result == CURLE_WRITE_ERROR && body.size == sizeof(body.data);
    if (result != CURLE_OK && !stoppedByUs) {
        engine::Log::info("Tools.internetNetworkAvailable: {} ({})", lib->easyStrerror(result), s.url);
        return false;
    }
    long status = 0;
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 298) {
        engine::Log::info("Tools.internetNetworkAvailable: status {} ({})", status, s.url);
        return false;
    }
    if (s.marker.empty()) return true;
    return std::string_view(body.data, body.size).find(s.marker) != std::string_view::npos;
}

} // namespace Helpers
