#include "src/game/minigame_packages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/scenefile/json_read.h"
#include "engine/scenefile/scene_document.h"
#include "src/game/game.h"

namespace {

using engine::SceneDocument;
using engine::json_read::json;
namespace jr = engine::json_read;

// The home screen's grid: the distance between neighbouring buttons, the row of one to four
// and the two rows of five and six (world units, the stage is 19.2 wide and at least 8.8
// high at every screen shape).
constexpr float kButtonSpacing = 4.3f;
constexpr float kOneRowY = 0.4f;
constexpr float kTopRowY = 2.2f;
constexpr float kBottomRowY = -1.8f;
constexpr int kRowOfTwo = 3;
// Neighbouring buttons sway a little apart in time.
constexpr float kSwayPhaseStep = 1.1f;
// A home button's touch area: a circle of this diameter range.
constexpr float kMinButtonSize = 0.5f;
constexpr float kMaxButtonSize = 4.0f;
// The template each home button copies, and the shared object whose chime it plays.
constexpr const char* kButtonTemplate = "templates/home_button";
constexpr const char* kOpenChime = "OpenChime";

struct Package {
    std::string name;     // its folder
    std::string manifest; // "minigames/<name>/minigame.json", as messages name it
    int order = -1;
    bool hasButton = false;
    std::string picture;
    float size = 0.0f;
    int place = 0;
    std::shared_ptr<SceneDocument> part;
};

// Two decimals, so that the layout reads in files and dumps as it was meant (6.45, not
// 6.4499998).
float centi(float v) { return std::round(v * 100.0f) / 100.0f; }

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64 || !(name[0] >= 'a' && name[0] <= 'z')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::optional<std::string> loadText(const std::string& path, std::string& error) {
    auto text = engine::Resources::loadText(path);
    if (!text) error = fmt::format("{}: no such file in the resource folders", path);
    return text;
}

// The package names of the built list; empty with a message when it cannot be read.
std::vector<std::string> readList(std::string& error) {
    std::vector<std::string> names;
    auto text = loadText(kMinigamePackagesList, error);
    if (!text) return names;
    jr::readJsonFile(kMinigamePackagesList, error, [&] {
        const json j = jr::parse(*text);
        if (!j.is_object()) jr::fail("expects an object {\"packages\": [names]}");
        jr::onlyKeys(j, {"packages"}, "");
        if (!j.contains("packages") || !j["packages"].is_array()) jr::fail("expects an array \"packages\"");
        for (std::size_t i = 0; i < j["packages"].size(); ++i) {
            const json& n = j["packages"][i];
            if (!n.is_string() || !validName(n.get<std::string>()))
                jr::fail(fmt::format("packages[{}]: expects a package name (a-z, 0-9, _)", i));
            names.push_back(n.get<std::string>());
        }
    });
    if (!error.empty()) names.clear();
    return names;
}

// Reads and checks one manifest; false with one message naming the file.
bool readManifest(Package& p, std::string& error) {
    auto text = loadText(p.manifest, error);
    if (!text) return false;
    return jr::readJsonFile(p.manifest, error, [&] {
        const json j = jr::parse(*text);
        if (!j.is_object()) jr::fail("expects an object with \"name\" and \"order\"");
        jr::onlyKeys(j, {"name", "order", "homeButton", "pictures", "pixelsPerUnit"}, "");
        if (!j.contains("name") || !j["name"].is_string()) jr::fail("expects the package's \"name\"");
        if (j["name"].get<std::string>() != p.name)
            jr::fail(fmt::format("name \"{}\" is not its folder's, \"{}\"", j["name"].get<std::string>(), p.name));
        if (!j.contains("order")) jr::fail("no \"order\" (the minigame's index under the Game object)");
        p.order = jr::readInt(j["order"], "order");
        if (j.contains("pictures") && !j["pictures"].is_object())
            jr::fail("pictures: expects an object {\"<art path>\": [width, height]}");
        // Read by the build (the pictures' density); a fault here is one there too.
        if (j.contains("pixelsPerUnit") && !(j["pixelsPerUnit"].is_number_unsigned() && j["pixelsPerUnit"] >= 1))
            jr::fail("pixelsPerUnit: expects a whole number of pixels per world unit");
        if (!j.contains("homeButton")) return;
        const json& b = j["homeButton"];
        if (!b.is_object()) jr::fail("homeButton: expects an object with \"picture\" and \"size\"");
        jr::onlyKeys(b, {"picture", "size", "place"}, "homeButton");
        if (!b.contains("picture") || !b["picture"].is_string() ||
            !engine::Resources::isSafePath(b["picture"].get<std::string>()))
            jr::fail("homeButton: picture: expects a sprite path");
        p.picture = b["picture"].get<std::string>();
        if (!b.contains("size")) jr::fail("homeButton: no \"size\" (the touch area's diameter)");
        p.size = jr::readFloat(b["size"], "homeButton: size");
        if (!(p.size >= kMinButtonSize && p.size <= kMaxButtonSize))
            jr::fail(fmt::format("homeButton: size {} is not in {}..{}", p.size, kMinButtonSize, kMaxButtonSize));
        p.place = b.contains("place") ? jr::readInt(b["place"], "homeButton: place") : p.order;
        p.hasButton = true;
    });
}

// The children of the object at `parent`, by document position.
std::vector<std::size_t> childrenOf(const SceneDocument& doc, std::size_t parent) {
    std::vector<std::size_t> out;
    for (std::size_t i = parent + 1; i < doc.objects.size(); ++i)
        if (doc.objects[i].parent == static_cast<int>(parent)) out.push_back(i);
    return out;
}

// The position just after the object's last descendant.
std::size_t subtreeEnd(const SceneDocument& doc, std::size_t root) {
    std::size_t end = root + 1;
    for (std::size_t i = root + 1; i < doc.objects.size(); ++i) {
        int p = doc.objects[i].parent;
        while (p > static_cast<int>(root)) p = doc.objects[static_cast<std::size_t>(p)].parent;
        if (p == static_cast<int>(root)) end = i + 1;
    }
    return end;
}

// The home screen's buttons as a part of the scene: one copy of the button template each.
std::string buttonsText(const std::vector<const Package*>& buttons, const std::string& gameName) {
    const std::vector<glm::vec2> at = homeButtonPositions(static_cast<int>(buttons.size()));
    json objects = json::array();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Package& p = *buttons[i];
        const int id = static_cast<int>(i) + 1;
        json began = json::array({{{"target", id}, {"component", "ScalePunch"}, {"method", "punch"}},
                                  {{"target", kOpenChime}, {"component", "AudioSource"}, {"method", "play"}}});
        json click = json::array(
            {{{"target", gameName}, {"component", "Game"}, {"method", "switchGame"}, {"argument", p.order}}});
        objects.push_back(
            {{"id", id},
             {"name", "home_" + p.name},
             {"position", {at[i].x, at[i].y, 0}},
             {"template", kButtonTemplate},
             {"components",
              json::array({{{"type", "SpriteRenderer"}, {"fields", {{"sprite", p.picture}}}},
                           {{"type", "CircleCollider2D"}, {"fields", {{"radius", p.size / 2.0f}}}},
                           {{"type", "TouchEvent"}, {"fields", {{"onTouchBegan", began}, {"onTouchClick", click}}}},
                           {{"type", "SenoidalAnimation"},
                            {"fields", {{"progress", centi(kSwayPhaseStep * static_cast<float>(i))}}}}})}});
    }
    return json{{"format", 1}, {"objects", objects}}.dump();
}

// Where the minigames go in when the Game object has no child yet: after its own objects,
// and after its curtain when that comes later. The curtain's step switches the minigames, so
// made after it, the minigame shown at a switch runs its step in that very frame and the one
// hidden does not.
std::size_t firstMinigamePosition(const SceneDocument& doc, std::size_t game) {
    std::size_t at = subtreeEnd(doc, game);
    for (const engine::FileComponent& c : doc.objects[game].components) {
        if (c.type != "Game") continue;
        for (const engine::FileField& f : c.fields)
            if (f.name == "curtain" && f.value.kind == engine::FileValue::Kind::Reference && f.value.object >= 0)
                at = std::max(at, subtreeEnd(doc, static_cast<std::size_t>(f.value.object)));
    }
    return at;
}

SceneDocument placeholder(const std::string& name) {
    SceneDocument part;
    part.file = name;
    engine::FileObject o;
    o.name = name;
    o.active = false;
    part.objects.push_back(std::move(o));
    return part;
}

void addButtons(SceneDocument& doc, std::size_t game, const std::vector<Package>& packages,
                const engine::SceneRules& rules) {
    const std::vector<std::size_t> children = childrenOf(doc, game);
    if (children.empty()) return;
    const std::size_t home = children[static_cast<std::size_t>(Game::MINIGAME_MAIN)];
    if (doc.objects[home].components.empty()) return; // the home screen was left out
    const std::string& gameName = doc.objects[game].name;
    std::vector<const Package*> buttons;
    for (const Package& p : packages) {
        if (!p.part || !p.hasButton) continue;
        // Each button is checked on its own first, so that one that cannot be made (its
        // picture is missing) costs only its own minigame its button.
        std::string error;
        if (engine::parseScenePart(buttonsText({&p}, gameName), p.manifest, doc, error, rules))
            buttons.push_back(&p);
        else
            engine::Log::error("{}; it gets no home button", error);
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](const Package* a, const Package* b) {
        return a->place != b->place ? a->place < b->place : a->order < b->order;
    });
    if (static_cast<int>(buttons.size()) > kMaxHomeButtons) {
        for (std::size_t i = kMaxHomeButtons; i < buttons.size(); ++i)
            engine::Log::error("{}: the home screen holds {} buttons; this one gets none", buttons[i]->manifest,
                               kMaxHomeButtons);
        buttons.resize(kMaxHomeButtons);
    }
    if (buttons.empty()) return;
    std::string error;
    auto part = engine::parseScenePart(buttonsText(buttons, gameName), "the home screen's buttons", doc, error, rules);
    if (part && engine::insertScenePart(doc, subtreeEnd(doc, home), std::move(*part), static_cast<int>(home),
                                        engine::PartRoots::All, error))
        return;
    engine::Log::error("{}: {}", doc.file, error);
}

} // namespace

std::vector<glm::vec2> homeButtonPositions(int count) {
    std::vector<glm::vec2> out;
    if (count < 1 || count > kMaxHomeButtons) return out;
    const auto row = [&](int n, float y) {
        for (int i = 0; i < n; ++i)
            out.push_back({centi((static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f) * kButtonSpacing), y});
    };
    if (count <= 4) {
        row(count, kOneRowY);
    } else {
        row(kRowOfTwo, kTopRowY);
        row(count - kRowOfTwo, kBottomRowY);
    }
    return out;
}

void addMinigamePackages(SceneDocument& doc, std::size_t game, const engine::SceneRules& rules) {
    std::string error;
    const std::vector<std::string> names = readList(error);
    if (!error.empty()) {
        engine::Log::error("{}: {}; the game screen has only the minigames of {}", doc.file, error, doc.file);
        return;
    }
    std::vector<Package> packages;
    for (const std::string& name : names) {
        Package p;
        p.name = name;
        p.manifest = "minigames/" + name + "/minigame.json";
        error.clear();
        if (readManifest(p, error))
            packages.push_back(std::move(p));
        else
            engine::Log::error("{}; the game screen is made without it", error);
    }
    // Every index from 0 to one less than the number of minigames has exactly one.
    const int slots = static_cast<int>(childrenOf(doc, game).size() + names.size());
    std::map<int, Package*> byOrder;
    for (Package& p : packages) {
        if (p.order < 0 || p.order >= slots) {
            engine::Log::error("{}: order {} is out of range (0..{}); the game screen is made without it", p.manifest,
                               p.order, slots - 1);
            continue;
        }
        auto [it, added] = byOrder.emplace(p.order, &p);
        if (!added)
            engine::Log::error("{}: order {} is already {}'s; the game screen is made without it", p.manifest, p.order,
                               it->second->manifest);
    }
    // Index by index: a package's minigame goes in before the child that holds its index
    // now (or after the last), an index nobody holds gets an empty object.
    const bool allAccepted = byOrder.size() == names.size();
    std::size_t end = childrenOf(doc, game).empty() ? firstMinigamePosition(doc, game) : subtreeEnd(doc, game);
    const auto insert = [&](std::size_t at, SceneDocument part) {
        const std::size_t count = part.objects.size();
        error.clear();
        if (!engine::insertScenePart(doc, at, std::move(part), static_cast<int>(game), engine::PartRoots::First, error))
            return false;
        if (at <= end) end += count;
        return true;
    };
    for (int k = 0; k < slots; ++k) {
        const std::vector<std::size_t> children = childrenOf(doc, game);
        const bool heldByFile = k < static_cast<int>(children.size());
        const std::size_t at = heldByFile ? children[static_cast<std::size_t>(k)] : end;
        auto it = byOrder.find(k);
        if (it == byOrder.end() && heldByFile) continue;
        if (it != byOrder.end()) {
            // Read against the document as it is now: its references to the scene's objects
            // are positions in it.
            Package& p = *it->second;
            error.clear();
            p.part = engine::readScenePart("minigames/" + p.name + "/template.json", doc, error, rules);
            if (p.part && insert(at, *p.part)) continue;
            engine::Log::error("{} (the template of {}); the game screen is made without it", error, p.manifest);
            p.part.reset();
        } else if (allAccepted) {
            engine::Log::error("{}: no minigame package has order {}; its place stays empty", kMinigamePackagesList, k);
        }
        if (!insert(at, placeholder(fmt::format("(no minigame {})", k))))
            engine::Log::error("{}: {}", doc.file, error);
    }
    addButtons(doc, game, packages, rules);
}

void registerMinigamePackages() { engine::addSceneExpander("Game", addMinigamePackages); }
