/*
 * Turns the JSON text of the project settings into a ProjectSettings, whole or not at all.
 * loadProjectSettings finds and reads the file, then hands its text to parseProjectSettings, which
 * starts from the struct's defaults and overwrites them section by section. "format" and "scenes"
 * are required; a section left out keeps its defaults. The first fault throws out of the section
 * being read and comes back as one message in `error`. sceneRulesOf then takes from the result the
 * names that scene files are checked against.
 */
#include "engine/scenefile/project_settings.h"

#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "engine/data/input_file.h"
#include "engine/data/resources.h"
#include "engine/scenefile/json_read.h"

namespace engine {
namespace {

using json = json_read::json;
using json_read::fail;
using json_read::onlyKeys;

// Keeps the array's order, empty texts and repeats, because for "layers" the position is the layer
// number: ["Default", "", "UI"] leaves 1 unused and makes "UI" layer 2.
std::vector<std::string> names(const json& j, std::string_view what) {
    if (!j.is_array()) fail(fmt::format("{}: expects an array of names", what));
    std::vector<std::string> out;
    for (auto& e : j) {
        if (!e.is_string()) fail(fmt::format("{}: expects an array of names", what));
        out.push_back(e.get<std::string>());
    }
    return out;
}

// The range check comes before the conversion: as max is an int, a value that passes always fits.
// With max 16384, 1 and 16384 pass; 0, 16385 and 1.5 fail.
int positiveInt(const json& j, std::string_view what, int max) {
    if (!json_read::isIntIn(j, 1, max))
        fail(fmt::format("{}: expects an integer in 1..{}", what, max));
    return j.get<int>();
}

} // namespace

std::optional<ProjectSettings> parseProjectSettings(std::string_view text, const std::string& file,
                                                    std::string& error) {
    ProjectSettings s;
    // fail() throws, so it leaves this lambda from inside nested calls too; readJsonFile catches
    // it and puts `file` before the message.
    bool read = json_read::readJsonFile(file, error, [&] {
        json root = json_read::parse(text);
        if (!root.is_object()) fail("expects a JSON object");
        // A new section must be added to this list as well as read below, or files that use it are
        // refused.
        onlyKeys(root, {"format", "scenes", "sortingLayers", "tags", "layers", "designScreen", "audio", "network"}, "");
        if (!root.contains("format") || root["format"] != 1) fail("expects \"format\": 1");

        if (!root.contains("scenes") || !root["scenes"].is_array() || root["scenes"].empty())
            fail("expects a non-empty array \"scenes\"");
        std::set<std::string> seen;
        for (std::size_t i = 0; i < root["scenes"].size(); ++i) {
            const json& e = root["scenes"][i];
            const std::string where = fmt::format("scenes[{}]", i);
            // Each contains() stands before the lookup of its key, since operator[] on a const
            // json must not be given a missing key.
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
                !e["path"].is_string())
                fail(where + ": expects {\"name\": ..., \"path\": \"scenes/....json\"}");
            onlyKeys(e, {"name", "path"}, where);
            SceneInfo info;
            info.name = e["name"].get<std::string>();
            info.path = e["path"].get<std::string>();
            if (info.name.empty()) fail(where + ": the name is empty");
            if (!seen.insert(info.name).second) fail(fmt::format("{}: scene name \"{}\" is used twice", where, info.name));
            // The form of the path is checked first, so a path with ".." is refused before any
            // file is looked up.
            if (!Resources::isSafePath(info.path))
                fail(fmt::format("scene \"{}\": \"{}\" is not a resource path (relative, no \"..\")", info.name,
                                 info.path));
            if (!Resources::exists(info.path, {""}))
                fail(fmt::format("scene \"{}\": no scene file \"{}\"", info.name, info.path));
            s.scenes.push_back(std::move(info));
        }
        if (root.contains("sortingLayers")) {
            s.sortingLayers = names(root["sortingLayers"], "sortingLayers");
            // An empty array counts as a missing key, so there is at least one sorting layer.
            if (s.sortingLayers.empty()) s.sortingLayers = {"Default"};
        }
        if (root.contains("tags")) s.tags = names(root["tags"], "tags");
        if (root.contains("layers")) {
            s.layers = names(root["layers"], "layers");
            // Layer numbers run from 0 to 31, so a 33rd name would have no number.
            if (s.layers.size() > 32) fail("layers: at most 32 layers");
        }
        if (root.contains("designScreen")) {
            const json& d = root["designScreen"];
            if (!d.is_array() || d.size() != 2) fail("designScreen: expects [width, height]");
            s.designWidth = positiveInt(d[0], "designScreen", 16384);
            s.designHeight = positiveInt(d[1], "designScreen", 16384);
        }
        if (root.contains("audio")) {
            const json& a = root["audio"];
            if (!a.is_object()) fail("audio: expects {\"periodFrames\": N, \"streamLongerThan\": S}");
            onlyKeys(a, {"periodFrames", "streamLongerThan"}, "audio");
            if (a.contains("streamLongerThan")) {
                const json& t = a["streamLongerThan"];
                // A negative number is refused here, so the default of -1 can be had only by
                // leaving the key out; 0 is accepted.
                if (!t.is_number() || t.get<double>() < 0 || t.get<double>() > 86400)
                    fail("audio.streamLongerThan: expects a number of seconds from 0 to 86400");
                s.audioStreamLongerThan = t.get<double>();
            }
            if (a.contains("periodFrames")) s.audioPeriodFrames = positiveInt(a["periodFrames"], "audio.periodFrames", 65536);
        }
        if (root.contains("network")) {
            const json& n = root["network"];
            if (!n.is_object()) fail("network: expects an object");
            onlyKeys(n, {"timeoutSeconds", "bodyCapBytes", "policyHost", "probeUrl", "probeMarker"}, "network");
            if (n.contains("timeoutSeconds")) {
                const json& t = n["timeoutSeconds"];
                if (!t.is_number() || t.get<double>() <= 0 || t.get<double>() > 600)
                    fail("network.timeoutSeconds: expects a number of seconds above 0, at most 600");
                s.httpTimeoutSeconds = t.get<double>();
            }
            // The cap is at most 1 << 30 (1073741824), which fits an int and is positive, so the
            // cast loses nothing.
            if (n.contains("bodyCapBytes"))
                s.httpBodyCapBytes = static_cast<std::size_t>(positiveInt(n["bodyCapBytes"], "network.bodyCapBytes", 1 << 30));
            // A missing key leaves `out` as it was, and an empty text is accepted, as it stands
            // for no address of the project's own. The comparison is case-sensitive.
            auto address = [&](const char* key, std::string& out) {
                if (!n.contains(key)) return;
                const json& v = n[key];
                if (!v.is_string()) fail(fmt::format("network.{}: expects text", key));
                out = v.get<std::string>();
                if (!out.empty() && !out.starts_with("http://") && !out.starts_with("https://"))
                    fail(fmt::format("network.{}: expects an http:// or https:// address", key));
            };
            address("policyHost", s.policyHost);
            address("probeUrl", s.probeUrl);
            if (n.contains("probeMarker")) {
                if (!n["probeMarker"].is_string()) fail("network.probeMarker: expects text");
                s.probeMarker = n["probeMarker"].get<std::string>();
            }
        }
    });
    // `s` may be half filled at this point; it is dropped and `error` already holds the message.
    if (!read) return std::nullopt;
    return s;
}

SceneRules sceneRulesOf(const ProjectSettings& project) {
    SceneRules rules;
    rules.tags = project.tags;
    rules.layers = project.layers;
    rules.sortingLayers = project.sortingLayers;
    return rules;
}

std::optional<ProjectSettings> loadProjectSettings(const std::string& path, std::string& error) {
    std::filesystem::path file;
    // An absolute path bypasses the resource folders and is not checked for existence here; a
    // missing file shows up when it is read.
    if (std::filesystem::path(path).is_absolute())
        file = path;
    else if (auto found = Resources::findFile(path, {""}))
        file = *found;
    else {
        error = fmt::format("{}: no such file in the resource folders", path);
        return std::nullopt;
    }
    std::string why;
    auto text = readInputFile(file, InputLimits::maxDocumentBytes, why);
    if (!text) {
        // Relies on the message starting with the file name as passed in: that many characters are
        // cut off and replaced by the path the caller gave.
        error = path + why.substr(file.string().size());
        return std::nullopt;
    }
    return parseProjectSettings(*text, path, error);
}

} // namespace engine
