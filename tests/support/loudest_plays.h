#pragma once
// The loudest play of each minigame, as touches placed from the live layout (a scene dump
// of the frame the play starts at): what `bench mix` plays and what the mix's end-to-end
// tests play. Strokes are touch-script JSON ({"id", "startFrame", "points"}).
//
//  - guitar: ten fingers land on the strings at once (each string under one or two of
//    them), then all ten strum down across every string below;
//  - xylophone: one finger sweeps across every bar from left to right, then ten fingers land
//    on the bars at once;
//  - runner (the parade): a finger on every drum pad and every animal at once, three times;
//  - puzzle: every shape dragged onto its outline at once (three snaps, then the fanfare);
//  - any other minigame (the drum kit): a finger on every key (InstrumentKey) on show at
//    once, up to ten, three times.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace loudest {

struct Box {
    float x = 0, y = 0, width = 0, height = 0;
    float cx() const { return x + width / 2; }
    float cy() const { return y + height / 2; }
};

/// The first collider of every active object whose name starts with `prefix` (or equals
/// one of `names`), sorted by name.
inline std::vector<std::pair<std::string, Box>> colliders(const nlohmann::json& dump, std::string_view prefix,
                                                          const std::vector<std::string>& names = {}) {
    std::vector<std::pair<std::string, Box>> out;
    for (const auto& o : dump.at("objects")) {
        const std::string name = o.value("name", "");
        const bool named = std::find(names.begin(), names.end(), name) != names.end();
        if (!(named || (!prefix.empty() && name.rfind(prefix, 0) == 0)) || !o.value("active", false)) continue;
        if (!o.contains("colliders") || o.at("colliders").empty()) continue;
        const auto& r = o.at("colliders")[0];
        out.push_back({name, Box{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

inline const std::vector<std::string>& animals() {
    static const std::vector<std::string> names{"bear", "duck", "lamb"};
    return names;
}

/// Whether every parade animal stands on the screen (its centre inside it) in the dump.
inline bool animalsInView(const nlohmann::json& dump, float screenWidth) {
    const auto found = colliders(dump, "", animals());
    if (found.size() != animals().size()) return false;
    return std::all_of(found.begin(), found.end(),
                       [&](const auto& a) { return a.second.cx() > 0 && a.second.cx() < screenWidth; });
}

inline nlohmann::json stroke(int id, int frame, const std::vector<std::pair<float, float>>& points) {
    nlohmann::json p = nlohmann::json::array();
    for (const auto& [x, y] : points) p.push_back({x, y});
    return {{"id", id}, {"startFrame", frame}, {"points", p}};
}

/// `n` points from (x0, y0) to (x1, y1), both included.
inline std::vector<std::pair<float, float>> line(float x0, float y0, float x1, float y1, int n) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        out.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    }
    return out;
}

/// Frames from the play's start until its last touch has lifted.
inline constexpr int kPlayFrames = 60;

/// The first collider of every active object with an InstrumentKey, sorted by name.
inline std::vector<std::pair<std::string, Box>> keys(const nlohmann::json& dump) {
    std::vector<std::string> names;
    for (const auto& o : dump.at("objects")) {
        const auto components = o.value("components", nlohmann::json::array());
        if (std::find(components.begin(), components.end(), "InstrumentKey") != components.end())
            names.push_back(o.value("name", ""));
    }
    return names.empty() ? std::vector<std::pair<std::string, Box>>{} : colliders(dump, "", names);
}

/// The loudest play of `minigame` ("guitar", "xylophone", "runner", "puzzle", or any other
/// minigame with keys) from `frame`, placed from `dump` (taken at that frame); empty when the
/// layout lacks what it touches.
inline nlohmann::json strokes(const std::string& minigame, const nlohmann::json& dump, int frame) {
    nlohmann::json out = nlohmann::json::array();
    if (minigame == "guitar") {
        const auto strings = colliders(dump, "string_");
        if (strings.size() < 6) return out;
        const float bottom = strings.back().second.y - strings.back().second.height;
        for (int f = 0; f < 10; ++f) {
            const Box& s = strings[static_cast<std::size_t>(f % 6)].second;
            const float x = s.x + s.width * (0.15f + 0.07f * static_cast<float>(f));
            auto points = line(x, s.cy(), x, s.cy(), 5);
            const auto strum = line(x, s.cy(), x, bottom, 20);
            points.insert(points.end(), strum.begin(), strum.end());
            out.push_back(stroke(f, frame, points));
        }
    } else if (minigame == "xylophone") {
        auto bars = colliders(dump, "bar_");
        if (bars.size() < 8) return out;
        std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        const float y = bars.front().second.cy();
        out.push_back(stroke(0, frame, line(bars.front().second.x + 4, y, bars.back().second.x + bars.back().second.width - 4, y, 24)));
        for (int f = 0; f < 10; ++f) {
            const Box& b = bars[static_cast<std::size_t>(f % 8)].second;
            const float at = b.cy() + (f >= 8 ? b.height / 4 : 0.0f);
            out.push_back(stroke(20 + f, frame + 30, line(b.cx(), at, b.cx(), at, 4))); // 10 is the mouse's id
        }
    } else if (minigame == "runner") {
        auto targets = colliders(dump, "pad_");
        const auto calls = colliders(dump, "", animals());
        if (targets.size() < 4 || calls.size() < animals().size()) return out;
        targets.insert(targets.end(), calls.begin(), calls.end());
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const Box& t = targets[i].second;
                out.push_back(stroke(static_cast<int>(i), frame + 12 * round, line(t.cx(), t.cy(), t.cx(), t.cy(), 3)));
            }
    } else if (minigame == "puzzle") {
        const auto shapes = colliders(dump, "shape_");
        if (shapes.empty()) return out;
        int id = 0;
        for (const auto& [name, box] : shapes) {
            const std::string outline = "outline_" + name.substr(std::string("shape_").size());
            const nlohmann::json* found = nullptr;
            for (const auto& o : dump.at("objects"))
                if (o.value("name", "") == outline && !o.value("renderers", nlohmann::json::array()).empty()) found = &o;
            if (!found) return nlohmann::json::array();
            const auto& r = (*found).at("renderers")[0];
            const float ox = r[0].get<float>() + r[2].get<float>() / 2, oy = r[1].get<float>() + r[3].get<float>() / 2;
            auto points = line(box.cx(), box.cy(), ox, oy, 20);
            points.push_back({ox, oy});
            out.push_back(stroke(id++, frame, points));
        }
    } else {
        auto found = keys(dump);
        if (found.size() > 10) found.resize(10); // ids 0 to 9 (10 is the mouse's)
        for (int round = 0; round < 3; ++round)
            for (std::size_t k = 0; k < found.size(); ++k) {
                const Box& b = found[k].second;
                out.push_back(stroke(static_cast<int>(k), frame + 12 * round, line(b.cx(), b.cy(), b.cx(), b.cy(), 3)));
            }
    }
    return out;
}

} // namespace loudest
