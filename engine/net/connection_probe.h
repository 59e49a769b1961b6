#pragma once
// The blocking connectivity probe: a GET of a probe page that answers true only for a
// 200..298 status whose first `readLength` bytes contain the marker (an empty marker: any
// such status). Every failure (no network, time-out, error status, missing marker) gives
// false with an informational log line that starts with `who`; it never throws. Blocks the
// caller for at most `timeoutSeconds` (at least a millisecond).
//
// In the browser no probe request is made: the answer is the browser's own online flag
// (the page asks the network for nothing but the files it is made of and the policy).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

bool probeConnection(const std::string& url, std::string_view marker, double timeoutSeconds, std::size_t readLength,
                     std::string_view who);

} // namespace engine
