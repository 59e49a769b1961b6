#pragma once
// Small stateless helpers shared by the toy: colour parsing, number sequences, text
// clean-up, 2D geometry, a blocking connectivity probe and two logging functions.
//
// The only state here is configuration (the probe's address, marker and time-out, and the
// quit hook), set once at start-up or by tests; every function may be called at any time
// on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"

namespace engine {
class HttpRequest;
}

namespace Helpers {

class Tools {
public:
    Tools() = delete;

    /// Logs `error` as an error, then asks the running engine::Application to quit (or calls
    /// the quit handler, when one is set). Returns once the request is made; the application
    /// ends after the current frame. With no application running it only logs.
    static void PrintException(std::string_view error);
    /// Replaces the default quit request (tests, embedders); an empty handler restores it.
    static void setQuitHandler(std::function<void()> handler);

    /// Parses "#RRGGBB", "RRGGBB", "0xRRGGBB" or with an "AA" alpha pair: every "0x", then
    /// every "#" is removed; the pairs at 0, 2 and 4 are red, green and blue; a remainder of
    /// exactly eight characters adds alpha (otherwise alpha is 1 and anything past the sixth
    /// character is ignored). A pair may carry white space around its digits.
    /// Throws std::invalid_argument for fewer than six characters or a pair that is not
    /// hexadecimal.
    static engine::Color hexToColor(std::string_view hex);

    /// Direction in degrees (-180..180, measured from +x) of the step from vec1 to vec2;
    /// 0 when the points coincide, +180 straight left.
    static float AngleBetweenVector2(glm::vec2 vec1, glm::vec2 vec2);

    /// Upper-cases the first character (a whole UTF-8 code point); no text stays no text.
    static std::optional<std::string> FirstLetterToUpper(const std::optional<std::string>& str);

    /// init, init ± 1, ... up to but excluding end; empty when they are equal.
    static std::vector<int> GenerateConsecutiveNumbers(int init, int end);
    /// Forward Fisher-Yates shuffle in place, drawing from engine::Random.
    static void ShuffleNumbers(std::vector<int>& numbers);

    /// Drops the accents of UTF-8 text: decomposes (NFD), removes non-spacing marks,
    /// recomposes (NFC). Text that is not valid UTF-8 is logged and returned unchanged.
    static std::string RemoveDiacritics(std::string_view text);

    /// Logs every element as its own informational message.
    static void PrintIntArray(const std::vector<int>& n);

    /// Whether an app with this package name is installed, asked through the Android
    /// bridge. This build has no Android bridge: always throws std::runtime_error.
    static bool checkPackageAppIsPresent(std::string_view package);

    /// Blocking connectivity probe: GETs the probe page over HTTP and answers true only for a
    /// 200..298 status whose first 80 characters contain the marker (any such page when the
    /// marker is empty). Every failure (no network, time-out, error status, missing marker,
    /// a redirect to another host) gives false; it never throws. Without a probe page (the
    /// default) it contacts nothing and gives false. Blocks the caller for at most the probe
    /// time-out.
    static bool internetNetworkAvailable();
    /// The same probe of `url` without blocking: the request runs in the background (a
    /// routine waits for it with co_await engine::waitFor) and probeAnswer() reads it.
    static std::shared_ptr<engine::HttpRequest> probeInBackground(const std::string& url);
    /// What a finished probe says, by the rules of internetNetworkAvailable().
    static bool probeAnswer(const engine::HttpRequest& probe);
    /// The page and the marker text the probe looks for. By default neither is set: nothing
    /// names a page of anybody else's (the privacy policy's viewer then probes its own host).
    static void setProbe(std::string url, std::string marker);
    /// Whole-request time-out of the probe, in seconds (default 5). 0, negative or not a
    /// number: the default; below a millisecond: one millisecond (the HTTP client reads 0
    /// as "no time-out"); above maxProbeTimeout (infinity too): maxProbeTimeout.
    static void setProbeTimeout(double seconds);
    static double probeTimeout();
    static constexpr double maxProbeTimeout = 60.0;
    static const std::string& probeUrl();
    static const std::string& probeMarker();
    static constexpr const char* defaultProbeUrl = "";
    static constexpr const char* defaultProbeMarker = "";
    static constexpr double defaultProbeTimeout = 5.0;
    /// Characters of the body the probe reads.
    static constexpr std::size_t probeReadLength = 80;

    /// Intersection of the closed segments p1-p2 and p3-p4. On a hit writes the point to
    /// `intersection` and returns true; otherwise leaves it unchanged. Parallel and collinear
    /// segments never intersect; touching ends do.
    static bool lineIntersection(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, glm::vec2& intersection);
};

} // namespace Helpers
