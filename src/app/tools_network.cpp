// The connectivity probe: a GET of the probe page of which only the first characters are
// read, on the engine's background HTTP request.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/http_request.h"
#include "src/app/tools.h"

namespace Helpers {
namespace {

struct ProbeSettings {
    std::string url = Tools::defaultProbeUrl;
    std::string marker = Tools::defaultProbeMarker;
    double timeout = Tools::defaultProbeTimeout;
};

// One object serves the whole process. probeUrl() and probeMarker() return references into it, so
// a later setProbe() changes what their callers see.
ProbeSettings& settings() {
    static ProbeSettings s;
    return s;
}

std::shared_ptr<engine::HttpRequest> startProbe(const std::string& url, bool finishBeforeAnswering) {
    engine::HttpSettings http;
    http.timeoutSeconds = std::min(settings().timeout, Tools::maxProbeTimeout);
    // The start of the page is all the probe looks at: the transfer ends there, quietly.
    http.bodyCap = Tools::probeReadLength;
    http.stopAtCap = true;
    http.finishBeforeAnswering = finishBeforeAnswering;
    return engine::HttpRequest::get(url, http);
}

} // namespace

// The parameters are taken by value, so passing back a reference from probeUrl() or probeMarker()
// is fine: it is copied before the setting is overwritten.
void Tools::setProbe(std::string url, std::string marker) {
    settings().url = std::move(url);
    settings().marker = std::move(marker);
}

void Tools::setProbeTimeout(double seconds) {
    // NaN fails `seconds > 0` and therefore takes the default instead of reaching the clamp.
    settings().timeout = seconds > 0 ? std::clamp(seconds, 0.001, maxProbeTimeout) : defaultProbeTimeout;
}

double Tools::probeTimeout() { return settings().timeout; }

const std::string& Tools::probeUrl() { return settings().url; }
const std::string& Tools::probeMarker() { return settings().marker; }

std::shared_ptr<engine::HttpRequest> Tools::probeInBackground(const std::string& url) {
    // Headless runs read results at a fixed frame (the engine's defaults say so); elsewhere
    // the frames go on while the probe waits.
    return startProbe(url, engine::World::current().service<engine::HttpSettings>().finishBeforeAnswering);
}

bool Tools::probeAnswer(const engine::HttpRequest& probe) {
    if (!probe.error().empty()) return false; // the request logged why
    const long status = probe.status();
    if (status < 200 || status > 298) {
        engine::Log::info("Tools.internetNetworkAvailable: status {} ({})", status,
                          engine::HttpRequest::displayUrl(probe.url()));
        return false;
    }
    const std::string& marker = settings().marker;
    return marker.empty() || probe.body().find(marker) != std::string::npos;
}

bool Tools::internetNetworkAvailable() {
    if (settings().url.empty()) {
        engine::Log::info("Tools.internetNetworkAvailable: no probe page is set; nothing asked");
        return false;
    }
    std::shared_ptr<engine::HttpRequest> probe = startProbe(settings().url, true);
    probe->isDone(); // waits for the end (at most the probe's time-out)
    return probeAnswer(*probe);
}

} // namespace Helpers
