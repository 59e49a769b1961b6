// The game screen made from minigame packages: each package's template under the Game object
// at its order, the home screen's buttons from the manifests, and a package that cannot be
// used left out with one message naming its file while every other keeps its index.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/scenefile/scene_document.h"
#include "engine/scenefile/template.h"
#include "src/game/minigame_packages.h"
#include "src/register.h"

namespace {

using engine::FileObject;
using engine::SceneDocument;

// The shared objects of a game screen; the minigames come from the packages.
constexpr const char* kScreen = R"({"format": 1, "objects": [
    {"id": 1, "name": "Game", "components": [{"type": "Game", "fields": {"curtain": {"object": 2}}}]},
    {"id": 2, "name": "GameCurtain", "components": [{"type": "FadeLocalTransition"}]},
    {"id": 3, "name": "OpenChime", "components": [{"type": "AudioSource"}]},
    {"id": 4, "name": "Owl"}
]})";

// Builds a small resource folder on disk for each test, with three packages that work, and points
// the engine at it. A test then overwrites or removes files and calls screen(), which reads the
// scene and brings the packages in. The resource roots and the template cache are shared by the
// whole process, so the destructor puts the roots back and empties the cache.
class MinigamePackagesTest : public testing::Test {
protected:
    MinigamePackagesTest() {
        engine::registerEngineTypes();
        registerSystemTypes();
        // The process id keeps test processes that run side by side apart. Tests within one
        // process get the same path, so leftovers are removed first.
        dir_ = std::filesystem::temp_directory_path() / ("tb_packages_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        previous_ = engine::Resources::roots();
        engine::Resources::setRoots({dir_});
        // The folder has the same path in each test of a process but not the same contents, so
        // templates cached by an earlier test must go.
        engine::Template::clearCache();
        // An empty file will do, because the tests compare the sprite's path and never look at its
        // pixels.
        write("sprites/button.png", "");
        write("templates/home_button.json", R"({"format": 1, "objects": [{"id": 1, "name": "home_button",
            "components": [{"type": "SpriteRenderer"}, {"type": "CircleCollider2D"}, {"type": "ScalePunch"},
                           {"type": "TouchEvent"}, {"type": "SenoidalAnimation"}]}]})");
        // The home screen (order 0, no button of its own), the parade (2) and the puzzle (1).
        package("home", R"({"name": "home", "order": 0})");
        package("parade", R"({"name": "parade", "order": 2, "pixelsPerUnit": 150,
                             "homeButton": {"picture": "sprites/button", "size": 3.5}})");
        package("shapes", R"({"name": "shapes", "order": 1,
                             "homeButton": {"picture": "sprites/button", "size": 3, "place": 0}})");
        // Parade is listed before shapes although its order is higher. Shapes coming first under
        // Game therefore shows that the order number decides and not the place in the list.
        list({"home", "parade", "shapes"});
    }
    ~MinigamePackagesTest() override {
        engine::Resources::setRoots(previous_);
        engine::Template::clearCache();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that can't be removed does
        // not end the run from within a destructor.
        std::filesystem::remove_all(dir_, ec);
    }

    // Makes the missing folders and replaces a file that is already there, which lets a test spoil
    // a package after the constructor has written a good one.
    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((dir_ / path).parent_path());
        std::ofstream(dir_ / path, std::ios::binary) << text;
    }
    void list(const std::vector<std::string>& names) const {
        std::string text = R"({"packages": [)";
        // The comma goes before each name but the first, so home and parade give "home", "parade"
        // with no comma left at the end.
        for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
        write(kMinigamePackagesList, text + "]}");
    }
    // A package: its manifest and a template with the minigame (its object named after the
    // package, upper case) and a panel that stays at the top of the screen.
    void package(const std::string& name, const std::string& manifest) const {
        write("minigames/" + name + "/minigame.json", manifest);
        std::string object = name;
        // Works for a name that starts with a lower case ASCII letter: 's' - 'a' + 'A' is 'S', so
        // shapes becomes Shapes. An empty name is not allowed.
        object[0] = static_cast<char>(object[0] - 'a' + 'A');
        // The object's name is spliced in twice, giving Shapes and ShapesPanel. The panel's call
        // targets "Game", which is not in this template, so it can only be resolved once the
        // template is part of the screen.
        write("minigames/" + name + "/template.json", R"({"format": 1, "objects": [
            {"id": 1, "name": ")" + object + R"(", "active": false, "components": [{"type": "GameControllerMain",
                "fields": {"minigamePanel": {"object": 2}}}]},
            {"id": 2, "name": ")" + object + R"(Panel", "active": false, "components": [{"type": "TouchEvent", "fields": {
                "onTouchClick": [{"target": "Game", "component": "Game", "method": "switchGame", "argument": 0}]}}]}
        ]})");
    }

    // Returns null if the scene can't be parsed, after recording the parser's error as a failure.
    // Callers must therefore assert the result before using it. Problems with a package go to the
    // log and still give a document.
    std::shared_ptr<SceneDocument> screen() {
        std::string error;
        auto doc = engine::parseSceneDocument(kScreen, "scenes/game.json", false, error);
        EXPECT_TRUE(doc) << error;
        return doc;
    }
    // Finds the first object of that name, or -1 if there is none. A result used as an index
    // without a check needs a name that is known to exist.
    static int indexOf(const SceneDocument& doc, const std::string& name) {
        for (std::size_t i = 0; i < doc.objects.size(); ++i)
            if (doc.objects[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // The names of the children of `parent`, in child order.
    static std::vector<std::string> children(const SceneDocument& doc, const std::string& parent) {
        std::vector<std::string> out;
        const int p = indexOf(doc, parent);
        // An object without a parent has -1 there, the same value indexOf gives for an unknown
        // name. Without the check on p, asking for a missing parent would return all the root
        // objects.
        for (const FileObject& o : doc.objects)
            if (p >= 0 && o.parent == p) out.push_back(o.name);
        return out;
    }
    // Points into the document, so the result is valid only while the document lives. It is null
    // if the component or the field is missing, and callers assert it before reading.
    static const engine::FileValue* field(const FileObject& o, const std::string& type, const std::string& name) {
        for (const auto& c : o.components)
            if (c.type == type)
                for (const auto& f : c.fields)
                    if (f.name == name) return &f.value;
        return nullptr;
    }

    // A member, so it is constructed before the constructor's body runs. Errors logged while the
    // types are registered and the files written would count in the tests as well.
    engine::LogCapture log;

private:
    std::filesystem::path dir_;
    std::vector<std::filesystem::path> previous_;
};

TEST_F(MinigamePackagesTest, EachMinigameGoesUnderTheGameAtItsOrderAfterTheCurtain) {
    auto doc = screen();
    ASSERT_TRUE(doc);
    EXPECT_EQ(log.errors(), 0u);
    EXPECT_EQ(children(*doc, "Game"), (std::vector<std::string>{"Home", "Shapes", "Parade"}));
    // Made after the curtain (whose step switches them), each panel beside its minigame,
    // the shared objects after them all.
    std::vector<std::string> order;
    for (const FileObject& o : doc->objects) order.push_back(o.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Game", "GameCurtain", "Home", "home_shapes", "home_parade", "HomePanel",
                                               "Shapes", "ShapesPanel", "Parade", "ParadePanel", "OpenChime", "Owl"}));
    // The panel is a root object of the screen, not a child of its minigame or of Game.
    EXPECT_EQ(doc->objects[static_cast<std::size_t>(indexOf(*doc, "ShapesPanel"))].parent, -1);
    // A panel's call names the scene's Game object.
    const auto* click = field(doc->objects[static_cast<std::size_t>(indexOf(*doc, "ParadePanel"))], "TouchEvent",
                              "onTouchClick");
    ASSERT_TRUE(click && click->calls.size() == 1);
    // The template gave the target by name; in the document it has become the index of the
    // screen's object.
    EXPECT_EQ(click->calls[0].target, indexOf(*doc, "Game"));
}

TEST_F(MinigamePackagesTest, TheHomeScreensButtonsComeFromTheManifestsInPlaceOrder) {
    auto doc = screen();
    ASSERT_TRUE(doc);
    ASSERT_EQ(children(*doc, "Home"), (std::vector<std::string>{"home_shapes", "home_parade"}));
    const std::vector<glm::vec2> at = homeButtonPositions(2);
    const struct {
        const char* name;
        int order;
        // Half of the manifest's size: 3 gives 1.5 and 3.5 gives 1.75. Both are exact in binary,
        // so the test can compare them for equality.
        float radius;
    } buttons[] = {{"home_shapes", 1, 1.5f}, {"home_parade", 2, 1.75f}};
    // The table lists the buttons in their expected places, so the same index picks both the
    // button and its position.
    for (std::size_t i = 0; i < 2; ++i) {
        const FileObject& b = doc->objects[static_cast<std::size_t>(indexOf(*doc, buttons[i].name))];
        EXPECT_EQ(glm::vec2(b.position), at[i]) << b.name;
        const auto* radius = field(b, "CircleCollider2D", "radius");
        ASSERT_TRUE(radius);
        EXPECT_EQ(*radius->plain.as<float>(), buttons[i].radius);
        const auto* sprite = field(b, "SpriteRenderer", "sprite");
        ASSERT_TRUE(sprite && sprite->plain.as<engine::ResourcePath>());
        EXPECT_EQ(sprite->plain.as<engine::ResourcePath>()->path, "sprites/button");
        // Touched: the punch (its own), then the open chime; released: the switch to its order.
        const auto* began = field(b, "TouchEvent", "onTouchBegan");
        ASSERT_TRUE(began && began->calls.size() == 2);
        EXPECT_EQ(began->calls[0].target, indexOf(*doc, buttons[i].name));
        EXPECT_EQ(began->calls[1].target, indexOf(*doc, "OpenChime"));
        const auto* click = field(b, "TouchEvent", "onTouchClick");
        ASSERT_TRUE(click && click->calls.size() == 1);
        EXPECT_EQ(click->calls[0].target, indexOf(*doc, "Game"));
        EXPECT_EQ(click->calls[0].method, "switchGame");
        // Checked first because the next line reads the first argument without looking at the
        // size.
        ASSERT_EQ(click->calls[0].argument.size(), 1u);
        EXPECT_EQ(*click->calls[0].argument[0].plain.as<int>(), buttons[i].order);
    }
}

// Every fault leaves out the one package with one message naming its file; the others keep
// their index, an empty object keeps its place, and it gets no home button.
TEST_F(MinigamePackagesTest, APackageThatCannotBeUsedIsLeftOutAndTheOthersKeepTheirIndex) {
    // The table below keeps a pointer into this string, so it must outlive the loop. Its one fault
    // is a panel that refers to an object no one has.
    const std::string tmpl = R"({"format": 1, "objects": [{"id": 1, "name": "Shapes", "components": [
        {"type": "GameControllerMain", "fields": {"minigamePanel": {"object": "Nowhere"}}}]}]})";
    // One fault per row. Null and empty mean different things for the template: null keeps the
    // good file and an empty string removes it. The message may be just a part of the logged text.
    const struct {
        const char* what;
        const char* manifest; // nullptr: none
        const char* templateText; // nullptr: the good one; "": none
        const char* message;
    } cases[] = {
        {"broken manifest", R"({"name": "shapes", "order": )", nullptr, "minigames/shapes/minigame.json: not valid JSON"},
        {"no manifest", nullptr, nullptr, "minigames/shapes/minigame.json: no such file"},
        {"no order", R"({"name": "shapes"})", nullptr, "minigames/shapes/minigame.json: no \"order\""},
        {"doubled order", R"({"name": "shapes", "order": 2})", nullptr,
         "minigames/shapes/minigame.json: order 2 is already minigames/parade/minigame.json's"},
        {"order out of range", R"({"name": "shapes", "order": 3})", nullptr,
         "minigames/shapes/minigame.json: order 3 is out of range (0..2)"},
        {"negative order", R"({"name": "shapes", "order": -1})", nullptr, "order -1 is out of range"},
        {"another folder's name", R"({"name": "puzzle", "order": 1})", nullptr,
         "minigames/shapes/minigame.json: name \"puzzle\" is not its folder's, \"shapes\""},
        {"unknown key", R"({"name": "shapes", "order": 1, "colour": 3})", nullptr, "unknown key \"colour\""},
        {"density not whole", R"({"name": "shapes", "order": 1, "pixelsPerUnit": 1.5})", nullptr,
         "minigames/shapes/minigame.json: pixelsPerUnit: expects a whole number of pixels per world unit"},
        {"button too big", R"({"name": "shapes", "order": 1, "homeButton": {"picture": "sprites/button", "size": 40}})",
         nullptr, "homeButton: size 40 is not in"},
        {"no template", R"({"name": "shapes", "order": 1})", "",
         "minigames/shapes/template.json: no such file in the resource folders (the template of "
         "minigames/shapes/minigame.json)"},
        {"broken template", R"({"name": "shapes", "order": 1})", tmpl.c_str(),
         "minigames/shapes/template.json: object \"Shapes\": GameControllerMain.minigamePanel: object: the scene has no "
         "object called \"Nowhere\""},
    };
    for (const auto& c : cases) {
        // Each round first writes a good shapes package again, because the round before may have
        // removed or spoiled either file. Only then is this row's fault put in.
        SCOPED_TRACE(c.what);
        package("shapes", R"({"name": "shapes", "order": 1})");
        if (c.manifest)
            write("minigames/shapes/minigame.json", c.manifest);
        else
            std::filesystem::remove(engine::Resources::roots()[0] / "minigames/shapes/minigame.json");
        // The pointer is tested before it is read, as most rows leave it null.
        if (c.templateText && !*c.templateText)
            std::filesystem::remove(engine::Resources::roots()[0] / "minigames/shapes/template.json");
        else if (c.templateText)
            write("minigames/shapes/template.json", c.templateText);
        // Drops the errors of the earlier rounds, so the counts below are for this row alone.
        log.clear();
        auto doc = screen();
        ASSERT_TRUE(doc) << "the screen itself is still read";
        // The two counts belong together: one error in all and one that matches mean that nothing
        // else was logged.
        EXPECT_EQ(log.errors(), 1u);
        EXPECT_EQ(log.errors(c.message), 1u) << (log.entries().empty() ? "" : log.entries().back().message);
        // The empty object holds index 1, so Parade stays at index 2. A call of switchGame with 2
        // would otherwise reach past the end or a different minigame.
        EXPECT_EQ(children(*doc, "Game"), (std::vector<std::string>{"Home", "(no minigame 1)", "Parade"}));
        EXPECT_EQ(children(*doc, "Home"), (std::vector<std::string>{"home_parade"}));
        EXPECT_EQ(indexOf(*doc, "ShapesPanel"), -1);
    }
}

TEST_F(MinigamePackagesTest, AHomeButtonThatCannotBeMadeCostsOnlyItsOwnMinigameItsButton) {
    // Only the picture is wrong here. The order and the template stay good, so the minigame itself
    // must still be taken in.
    write("minigames/shapes/minigame.json",
          R"({"name": "shapes", "order": 1, "homeButton": {"picture": "sprites/missing", "size": 3}})");
    auto doc = screen();
    ASSERT_TRUE(doc);
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(log.errors("minigames/shapes/minigame.json: object \"home_shapes\": SpriteRenderer.sprite: no sprite "
                         "\"sprites/missing\"; it gets no home button"),
              1u)
        << (log.entries().empty() ? "" : log.entries().back().message);
    EXPECT_EQ(children(*doc, "Game"), (std::vector<std::string>{"Home", "Shapes", "Parade"}));
    EXPECT_EQ(children(*doc, "Home"), (std::vector<std::string>{"home_parade"}));
}

// Only the screen's own Game object takes the packages in: a minigame that holds a Game of
// its own does not take them in again (and again).
TEST_F(MinigamePackagesTest, APackagesOwnGameObjectTakesNoPackagesIn) {
    // Replaces the template with one whose minigame also has a Game component. If that one took
    // packages in too, Shapes would get children, including another Shapes.
    write("minigames/shapes/template.json", R"({"format": 1, "objects": [
        {"id": 1, "name": "Shapes", "components": [{"type": "GameControllerMain"}, {"type": "Game"}]}]})");
    auto doc = screen();
    ASSERT_TRUE(doc);
    EXPECT_EQ(log.errors(), 0u);
    EXPECT_EQ(children(*doc, "Game"), (std::vector<std::string>{"Home", "Shapes", "Parade"}));
    EXPECT_TRUE(children(*doc, "Shapes").empty());
}

TEST_F(MinigamePackagesTest, WithoutTheListTheScreenIsReadAsItsFileHasIt) {
    // Removes just the list and leaves the packages' folders in place, so the packages are found
    // through the list and not by searching the folders.
    std::filesystem::remove(engine::Resources::roots()[0] / kMinigamePackagesList);
    auto doc = screen();
    ASSERT_TRUE(doc);
    EXPECT_EQ(log.errors("minigames/packages.json: no such file"), 1u);
    EXPECT_TRUE(children(*doc, "Game").empty());
    // The four objects written in the scene text, with nothing added.
    EXPECT_EQ(doc->objects.size(), 4u);
}

// One to six buttons fit the stage at every screen shape: the stage is 19.2 units wide and,
// on the widest screen (2436x1125), 8.86 high; a button's picture is 3.6 across and sways
// 0.12 up and down. Four stand where the home screen has always had them.
TEST(HomeButtonPositions, OneToSixFitTheStageWithoutTouchingEachOther) {
    // The half height is 19.2 * 1125 / 2436 / 2, about 4.43. With 1.8 for half a picture and 0.12
    // for the sway, a centre may lie at most about 2.51 above or below the middle, and at most 7.8
    // to either side.
    const float halfWidth = 9.6f, halfHeight = 19.2f * 1125.0f / 2436.0f / 2.0f, half = 1.8f, sway = 0.12f;
    for (int n = 1; n <= kMaxHomeButtons; ++n) {
        SCOPED_TRACE(n);
        const std::vector<glm::vec2> at = homeButtonPositions(n);
        ASSERT_EQ(at.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_LE(std::abs(at[i].x) + half, halfWidth);
            EXPECT_LE(std::abs(at[i].y) + half + sway, halfHeight);
            // Compares each pair once. Centres 3.6 apart or more keep two round pictures of radius
            // 1.8 from overlapping; in the row of four they are 4.3 apart.
            for (std::size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(at[i], at[j]), 2.0f * half);
        }
    }
    EXPECT_EQ(homeButtonPositions(4),
              (std::vector<glm::vec2>{{-6.45f, 0.4f}, {-2.15f, 0.4f}, {2.15f, 0.4f}, {6.45f, 0.4f}}));
    // A count outside 1 to kMaxHomeButtons gives an empty list, so a caller must check the size
    // before it indexes the result.
    EXPECT_TRUE(homeButtonPositions(0).empty());
    EXPECT_TRUE(homeButtonPositions(kMaxHomeButtons + 1).empty());
}

} // namespace
