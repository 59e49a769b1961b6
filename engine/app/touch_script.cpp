/*
 * Turns a JSON script into checked strokes, then answers for a given frame number what the fingers
 * and the mouse are doing. Parsing is strict: the first fault ends it with a message, and the
 * overlap check runs last, over the whole list. Playback keeps no cursor: each query works out its
 * place in a stroke from the frame number alone, so frames can be asked for in any order. Fingers
 * reach the input system through a provider that attach() installs, while mouse strokes must be
 * fed by a feedMouse() call for each frame.
 */
#include "engine/app/touch_script.h"


#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "engine/core/screen.h"
#include "engine/data/input_file.h"
#include "engine/input/input_system.h"
#include "engine/scenefile/json_read.h"

namespace engine {
namespace {

using json = json_read::json;
using json_read::fail;

// The upper bound is 2147483647, the largest 32-bit int, so the get<int>() calls on the screen
// size cannot overflow. Zero is refused, which keeps scaled() from dividing by it.
bool isPositiveInt(const json& j) { return json_read::isIntIn(j, 1, (1ll << 31) - 1); }

} // namespace

std::optional<TouchScript> TouchScript::load(const std::filesystem::path& file, std::string& error) {
    auto text = readInputFile(file, InputLimits::maxDocumentBytes, error);
    if (!text) return std::nullopt;
    return parse(*text, file.string(), error);
}

std::optional<TouchScript> TouchScript::parse(std::string_view text, const std::string& file, std::string& error) {
    // Filled in place by the lambda below; the checks in it rely on fail() not returning, since
    // the lines after each one use the value as already valid.
    TouchScript script;
    bool read = json_read::readJsonFile(file, error, [&] {
        json root = json_read::parse(text);
        if (!root.is_object()) fail("expects {\"screen\": [W, H], \"strokes\": [...]}");
        json_read::onlyKeys(root, {"screen", "strokes"}, "");
        // Stands in for a missing "screen": a null value is not an array, so a missing key and a
        // malformed one give the same message.
        static const json none;
        const json& screen = root.contains("screen") ? root["screen"] : none;
        if (!screen.is_array() || screen.size() != 2 || !isPositiveInt(screen[0]) || !isPositiveInt(screen[1]))
            fail("screen: expects [width, height] in pixels");
        script.scriptW_ = screen[0].get<int>();
        script.scriptH_ = screen[1].get<int>();
        if (!root.contains("strokes") || !root["strokes"].is_array()) fail("expects an array \"strokes\"");
        const json& strokes = root["strokes"];
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const std::string where = fmt::format("strokes[{}]", i);
            const json& s = strokes[i];
            if (!s.is_object()) fail(where + ": expects an object");
            json_read::onlyKeys(s, {"id", "startFrame", "points", "cancel", "mouse", "liftAt"}, where);
            Stroke st;
            if (s.contains("mouse")) {
                if (!s["mouse"].is_boolean()) fail(where + ": mouse: expects a boolean");
                st.mouse = s["mouse"].get<bool>();
            }
            if (s.contains("id")) {
                if (!json_read::isIntIn(s["id"], 0, 1000000))
                    fail(where + ": id: expects a finger id 0..1000000");
                st.id = s["id"].get<int>();
            } else if (!st.mouse) {
                // Only a finger stroke needs an id; a mouse stroke without one keeps 0, which the
                // overlap check ignores.
                fail(where + ": no \"id\"");
            }
            if (!s.contains("startFrame") || !isPositiveInt(s["startFrame"]))
                fail(where + ": startFrame: expects a frame number (1 is the first frame)");
            st.startFrame = s["startFrame"].get<std::uint64_t>();
            if (s.contains("cancel")) {
                if (!s["cancel"].is_boolean()) fail(where + ": cancel: expects a boolean");
                st.cancel = s["cancel"].get<bool>();
            }
            // An empty list is refused because liftPoint() calls points.back(), and because the
            // first frame of a stroke has to be a press.
            if (!s.contains("points") || !s["points"].is_array() || s["points"].empty())
                fail(where + ": points: expects a non-empty array of [x, y]");
            for (auto& p : s["points"]) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                    fail(where + ": points: expects a non-empty array of [x, y]");
                // Checked before the conversion, as a JSON number can hold a double too large for
                // a float.
                if (!json_read::fitsFloat(p[0]) || !json_read::fitsFloat(p[1]))
                    fail(where + ": points: a coordinate is beyond the range of a float");
                st.points.emplace_back(p[0].get<float>(), p[1].get<float>());
            }
            if (s.contains("liftAt")) {
                const json& p = s["liftAt"];
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                    fail(where + ": liftAt: expects [x, y]");
                if (!json_read::fitsFloat(p[0]) || !json_read::fitsFloat(p[1]))
                    fail(where + ": liftAt: a coordinate is beyond the range of a float");
                st.liftAt = glm::vec2(p[0].get<float>(), p[1].get<float>());
            }
            script.strokes_.push_back(std::move(st));
        }
        script.checkOverlaps();
    });
    if (!read) return std::nullopt;
    // Until setTargetScreen() or attach() is called the target equals the script's own screen, so
    // scaled() leaves points unchanged.
    script.targetW_ = script.scriptW_;
    script.targetH_ = script.scriptH_;
    return script;
}

void TouchScript::checkOverlaps() const {
    // A finger (or the mouse) cannot be down twice at once: its strokes may not overlap,
    // counting the frame in which a stroke ends. Sorted by finger and start, a stroke
    // overlaps an earlier one exactly when it starts before the latest end so far, so a
    // script of many strokes is checked in n log n.
    if (strokes_.empty()) return;
    // The frame of the lift, one past the last point: a stroke starting at 10 with 3 points is
    // down in 10, 11 and 12 and lifts in 13, so the next stroke of that finger may start at 14 at
    // the earliest.
    auto end = [](const Stroke& s) { return s.startFrame + s.points.size(); };
    std::vector<std::size_t> order(strokes_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&](std::size_t i) {
        // Fingers sort before the mouse, and all mouse strokes share id 0 so that they form one
        // group whatever ids they carry. The index comes last to give strokes with equal starts a
        // fixed order.
        const Stroke& s = strokes_[i];
        return std::make_tuple(s.mouse, s.mouse ? 0 : s.id, s.startFrame, i);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    for (std::size_t n = 1, latest = order[0]; n < order.size(); ++n) {
        const std::size_t i = order[n];
        const Stroke& st = strokes_[i];
        const Stroke& o = strokes_[latest];
        const bool sameFinger = o.mouse == st.mouse && (st.mouse || o.id == st.id);
        if (!sameFinger) {
            // The first stroke of the next finger or of the mouse: the comparison starts afresh
            // from it.
            latest = i;
            continue;
        }
        // Equality counts as an overlap, because the finger would lift and come down again in the
        // same frame.
        if (st.startFrame <= end(o)) {
            // Sorting went by start frame, so the two indices are put back into file order for the
            // message, which names the stroke further down the file first.
            const std::size_t later = std::max(i, latest), earlier = std::min(i, latest);
            const Stroke& a = strokes_[later];
            const Stroke& b = strokes_[earlier];
            fail(fmt::format("strokes[{}]: overlaps strokes[{}] of the same {} (frames {}..{} and {}..{})", later,
                             earlier, a.mouse ? "mouse" : fmt::format("finger {}", a.id), a.startFrame, end(a),
                             b.startFrame, end(b)));
        }
        if (end(st) > end(o)) latest = i;
    }
}

glm::vec2 TouchScript::scaled(glm::vec2 p) const {
    // Each axis scales by itself: x = 100 in a script 960 wide becomes 200 on a screen 1920 wide.
    // A different aspect ratio therefore stretches the path.
    return {p.x * static_cast<float>(targetW_) / static_cast<float>(scriptW_),
            p.y * static_cast<float>(targetH_) / static_cast<float>(scriptH_)};
}

void TouchScript::touchesAt(std::uint64_t frame, std::vector<Touch>& out) const {
    for (const Stroke& s : strokes_) {
        // The frame test has to come before the subtraction below, which is unsigned and would
        // wrap for a stroke that has not started.
        if (s.mouse || frame < s.startFrame) continue;
        const std::uint64_t i = frame - s.startFrame;
        const std::uint64_t n = s.points.size();
        if (i > n) continue;
        Touch t;
        t.fingerId = s.id;
        // The frame after the last point. With 3 points, i = 0..2 are the points, 3 is the lift,
        // and anything higher was skipped above.
        if (i == n) {
            t.position = scaled(s.liftPoint());
            t.phase = s.cancel ? TouchPhase::Canceled : TouchPhase::Ended;
        } else {
            t.position = scaled(s.points[i]);
            // The i == 0 case comes first so that points[i - 1] is never read before the start.
            // Points are compared unscaled, so the phase does not depend on the target screen.
            t.phase = i == 0 ? TouchPhase::Began
                      : s.points[i] != s.points[i - 1] ? TouchPhase::Moved
                                                       : TouchPhase::Stationary;
        }
        out.push_back(t);
    }
}

std::optional<TouchScript::MouseStep> TouchScript::mouseAt(std::uint64_t frame) const {
    for (const Stroke& s : strokes_) {
        if (!s.mouse || frame < s.startFrame) continue;
        const std::uint64_t i = frame - s.startFrame;
        if (i > s.points.size()) continue;
        if (i == s.points.size()) return MouseStep{false, scaled(s.liftPoint())};
        // Returning at the first match is enough: checkOverlaps() lets no two mouse strokes share
        // a frame, lift included.
        return MouseStep{true, scaled(s.points[i])};
    }
    return std::nullopt;
}

void TouchScript::attach(InputSystem& input) {
    // Must come before the lambda below, which copies the script with its target size. A later
    // setTargetScreen() on this object changes feedMouse() but not the touches already attached.
    setTargetScreen(Screen::width(), Screen::height());
    input.setTouchProvider([script = *this](std::uint64_t frame, std::vector<Touch>& out) {
        script.touchesAt(frame, out);
    });
}

void TouchScript::feedMouse(InputSystem& input, std::uint64_t frame) const {
    // In a frame without a mouse stroke nothing is injected, not even a release; the release comes
    // from the lift step of the stroke.
    if (auto m = mouseAt(frame)) input.injectMouse(m->down, m->position);
}

std::uint64_t TouchScript::lastFrame() const {
    // Stays 0 for a script without strokes, which is before the first frame. Otherwise the lift
    // frame is counted.
    std::uint64_t last = 0;
    for (const Stroke& s : strokes_) last = std::max<std::uint64_t>(last, s.startFrame + s.points.size());
    return last;
}

} // namespace engine
