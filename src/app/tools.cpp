/*
 * Implements the helpers that need no network: quitting on an error, colour parsing, number
 * sequences and 2D geometry. Apart from the quit handler, nothing is kept between calls. Colour
 * parsing strips prefixes, then turns each pair of digits into a channel and throws on malformed
 * input. The geometry functions guard their divisions, so coinciding points and parallel segments
 * have defined results.
 */
#include "src/app/tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace Helpers {
namespace {

std::function<void()>& quitHandler() {
    static std::function<void()> handler;
    return handler;
}

/// Every non-overlapping occurrence, left to right, in one pass (so "00xx" leaves "0x").
void removeAll(std::string& text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    // `what` must not be empty, since an empty match would never advance `i`. Near the end
    // compare() looks at the shorter remainder, which then simply does not match.
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, what.size(), what) == 0) {
            i += what.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

// The cast matters because std::isspace is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// A two-character pair as a byte: white space around the digits is allowed, at least one
/// digit is needed.
float parseByte(std::string_view pair, std::string_view whole) {
    // Trimming lets " f" count as the single digit 15, giving 15 / 255, about 0.059, while "ff"
    // gives 255 / 255 = 1. `whole` serves only the error messages.
    std::size_t b = 0, e = pair.size();
    while (b < e && isSpace(pair[b])) ++b;
    while (e > b && isSpace(pair[e - 1])) --e;
    if (b == e) throw std::invalid_argument("colour \"" + std::string(whole) + "\": empty hexadecimal pair");
    int value = 0;
    for (std::size_t i = b; i < e; ++i) {
        const int d = hexDigit(pair[i]);
        if (d < 0)
            throw std::invalid_argument("colour \"" + std::string(whole) + "\": \"" + std::string(pair) +
                                        "\" is not hexadecimal");
        value = value * 16 + d;
    }
    return static_cast<float>(value) / 255.0f;
}

} // namespace

// A set handler takes precedence over the application, and the error is logged before either is
// asked to quit. The call returns, so code after it still runs.
void Tools::PrintException(std::string_view error) {
    engine::Log::error(error);
    if (auto& handler = quitHandler()) {
        handler();
        return;
    }
    if (engine::Application* app = engine::Application::current()) {
        app->quit();
        return;
    }
    if (engine::World::firstTimeHere("tools: nothing to quit"))
        engine::Log::error("Tools.PrintException: no application is running to quit");
}

void Tools::setQuitHandler(std::function<void()> handler) { quitHandler() = std::move(handler); }

engine::Color Tools::hexToColor(std::string_view hex) {
    std::string text(hex);
    // The order matters: "0x" is removed before "#", so a "0x" that only forms once a "#" is gone
    // stays in the text and fails as a digit pair.
    removeAll(text, "0x");
    removeAll(text, "#");
    // Checked before any pair is cut out, so the three substr() calls for the colours are always
    // in range. "#FF8000" then gives red 1, green 128 / 255 (about 0.502), blue 0 and alpha 1.
    if (text.size() < 6)
        throw std::invalid_argument("colour \"" + std::string(hex) + "\": needs six hexadecimal digits");
    const std::string_view t(text);
    engine::Color c;
    c.r = parseByte(t.substr(0, 2), hex);
    c.g = parseByte(t.substr(2, 2), hex);
    c.b = parseByte(t.substr(4, 2), hex);
    c.a = t.size() == 8 ? parseByte(t.substr(6, 2), hex) : 1.0f;
    return c;
}

// acos yields only 0 to 180 degrees, so the sign comes from comparing the y values: from (0, 0) to
// (0, -2) the cosine is 0, the angle 90 and the result -90. The clamp keeps a rounding excess over
// 1 from turning into NaN, and the length test avoids dividing by zero.
float Tools::AngleBetweenVector2(glm::vec2 vec1, glm::vec2 vec2) {
    const glm::vec2 diff = vec2 - vec1;
    const float length = std::sqrt(diff.x * diff.x + diff.y * diff.y);
    float angle = 0.0f;
    if (length > 1e-15f) {
        // Angle to (1, 0): the cosine is diff.x / |diff|.
        const float cosine = std::clamp(diff.x / length, -1.0f, 1.0f);
        angle = std::acos(cosine) * 57.29578f;
    }
    return vec2.y < vec1.y ? -angle : angle;
}

std::vector<int> Tools::GenerateConsecutiveNumbers(int init, int end) {
    // The difference is taken in long long because two ints can lie further apart than an int can
    // hold. From 3 to 0 the count is 3 and the result 3, 2, 1.
    const long long count = std::llabs(static_cast<long long>(end) - init);
    const int step = end < init ? -1 : 1;
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(count));
    long long value = init;
    for (long long i = 0; i < count; ++i, value += step) out.push_back(static_cast<int>(value));
    return out;
}

void Tools::ShuffleNumbers(std::vector<int>& numbers) {
    const int n = static_cast<int>(numbers.size());
    for (int i = 0; i < n; ++i) {
        // `j` indexes the vector, so the draw has to stay within i to n - 1. Positions before `i`
        // are settled and are not moved again.
        const int j = engine::Random::range(i, n);
        std::swap(numbers[static_cast<std::size_t>(i)], numbers[static_cast<std::size_t>(j)]);
    }
}

void Tools::PrintIntArray(const std::vector<int>& n) {
    for (int v : n) engine::Log::info("{}", v);
}

bool Tools::checkPackageAppIsPresent(std::string_view package) {
    throw std::runtime_error("Tools.checkPackageAppIsPresent(\"" + std::string(package) +
                             "\"): the Android bridge is not available on this platform");
}

bool Tools::lineIntersection(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, glm::vec2& intersection) {
    const float Ax = p2.x - p1.x, Ay = p2.y - p1.y;
    const float Bx = p3.x - p4.x, By = p3.y - p4.y;
    const float Cx = p1.x - p3.x, Cy = p1.y - p3.y;

    // Bounding boxes first: cheap rejection of segments that cannot meet.
    float x1lo = p1.x, x1hi = p2.x;
    if (Ax < 0) x1lo = p2.x, x1hi = p1.x;
    // B runs from p4 to p3, so a positive Bx means p4 has the smaller x. The strict comparisons
    // let boxes that merely touch go on to the exact test.
    if (Bx > 0) {
        if (x1hi < p4.x || p3.x < x1lo) return false;
    } else if (x1hi < p3.x || p4.x < x1lo) {
        return false;
    }
    float y1lo = p1.y, y1hi = p2.y;
    if (Ay < 0) y1lo = p2.y, y1hi = p1.y;
    if (By > 0) {
        if (y1hi < p4.y || p3.y < y1lo) return false;
    } else if (y1hi < p3.y || p4.y < y1lo) {
        return false;
    }

    const float d = By * Cx - Bx * Cy; // alpha numerator
    const float f = Ay * Bx - Ax * By; // both denominators
    // Compares the numerator with 0 and f instead of dividing, so the inequalities flip when f is
    // negative.
    if (f > 0) {
        if (d < 0 || d > f) return false;
    } else if (d > 0 || d < f) {
        return false;
    }
    // Must stay ahead of the division below. A zero f gets this far only when d is zero as well.
    if (f == 0) return false; // parallel or collinear
    const float e = Ax * Cy - Ay * Cx; // beta numerator
    if (f > 0) {
        if (e < 0 || e > f) return false;
    } else if (e > 0 || e < f) {
        return false;
    }
    intersection = {p1.x + Ax * d / f, p1.y + Ay * d / f};
    return true;
}

} // namespace Helpers
