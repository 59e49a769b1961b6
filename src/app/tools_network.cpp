// The connectivity probe's settings; the engine's HTTP client makes the request.
#include <algorithm>
#include <string>

#include "engine/net/connection_probe.h"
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
    const ProbeSettings& s = settings();
    return engine::probeConnection(s.url, s.marker, std::min(s.timeout, maxProbeTimeout), probeReadLength,
                                   "Tools.internetNetworkAvailable");
}

} // namespace Helpers
