/*
 * Feeds scene files with mistakes to the scene reader and expects each to be refused with one
 * exact message. A table of small broken files is loaded through a world, directly and then in the
 * background, while a good scene must stay in place. Most of the later tests skip the world and
 * pass text to parseSceneDocument, which gives a document, or null and an error that starts with
 * the file name. These cover limits such as nesting, parent depth and object count, mostly on both
 * sides of the boundary. Types used in the text must be registered before it is read.
 */
#include <ostream>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/strict_json.h"
#include "engine/scenefile/scene_document.h"
#include "engine/scenefile/scene_file_loader.h"
#include "test_types.h"

using namespace engine;
using namespace scenefile_test;

namespace {

// All three members point at string literals, so cases can be copied freely. The name becomes part
// of the gtest test name and must therefore be unique and made of letters and digits.
struct BadCase {
    const char* name;
    const char* objects; // the "objects" array of a format 1 file, or a whole file when it starts with '!'
    const char* message; // the whole expected message after "scenes/bad.json: "
};
// How gtest names the parameter in its listings (instead of the struct's bytes).
inline void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Two objects that most cases refer to: "a" (id 1, a Probe) and "b" (id 2, a Plain).
std::string wrap(const char* objects) {
    // The mark itself is dropped: "![1, 2]" becomes the file [1, 2], with no format or objects put
    // around it. This is how cases reach mistakes at the top level.
    if (objects[0] == '!') return objects + 1;
    return std::string(R"({"format": 1, "objects": [)") + objects + "]}";
}
// The pieces are joined as adjacent string literals, so the argument has to be a literal and not a
// variable. Object "b" has a Plain but no Probe, which the cases about a missing component rely
// on.
#define PROBE(fields) R"({"id": 1, "name": "a", "components": [{"type": "Probe", "fields": )" fields R"(}]}, {"id": 2, "name": "b", "components": [{"type": "Plain"}]})"

// Messages are compared in full, so a change of wording in the reader must be repeated here. They
// lead from the object to the exact spot, as in Probe.onFire[0]: argument. Columns count from 1:
// the text of NotJson is 26 characters long, so its end is reported at column 27, and in
// BytesAfterTheDocument the first document takes 28 characters and a space, which puts the second
// brace at column 30.
const BadCase badCases[] = {
    {"NotJson", R"(!{"format": 1, "objects": [)",
     "not valid JSON: parse error at line 1, column 27: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"NotAnObject", "![1, 2]", R"(expects a JSON object with "format" and "objects")"},
    {"NoFormat", R"(!{"objects": []})", R"(no "format" (this build reads format 1))"},
    {"LaterFormat", R"(!{"format": 2, "objects": []})", "format 2 is not supported (this build reads format 1)"},
    {"UnknownTopKey", R"(!{"format": 1, "objects": [], "objekts": []})", R"(file: unknown key "objekts")"},
    {"NoId", R"({"name": "a"})", R"(object "a": no "id")"},
    {"RepeatedId", R"({"id": 1, "name": "a"}, {"id": 1, "name": "b"})", R"(object "b": id 1 is already used by object "a")"},
    {"MissingParent", R"({"id": 1, "name": "a", "parent": 7})", R"(object "a": parent 7: no object with that id)"},
    {"ParentAfterChild", R"({"id": 1, "name": "a", "parent": 2}, {"id": 2, "name": "b"})",
     R"(object "a": parent 2 must come before its children in the file)"},
    {"UnknownObjectKey", R"({"id": 1, "name": "a", "postion": [0, 0, 0]})", R"(object "a": unknown key "postion")"},
    {"BadPosition", R"({"id": 1, "name": "a", "position": [0]})", R"(object "a": position: expects [x, y] or [x, y, z])"},
    {"BadLayer", R"({"id": 1, "name": "a", "layer": 40})", R"(object "a": layer 40 is not in 0..31)"},
    {"BadActive", R"({"id": 1, "name": "a", "active": 1})", R"(object "a": active: expects a boolean)"},
    {"UnknownType", R"({"id": 1, "name": "a", "components": [{"type": "Nope"}]})", R"(object "a": unknown component type "Nope")"},
    {"UnknownField", PROBE(R"({"cont": 1})"), R"(object "a": Probe has no field "cont")"},
    {"EnabledAsField", PROBE(R"({"enabled": false})"),
     R"(object "a": Probe.enabled: "enabled" belongs beside "type", not among the fields)"},
    {"IntAsText", PROBE(R"({"count": "3"})"), R"(object "a": Probe.count: expects an integer, not text)"},
    {"IntAsFloat", PROBE(R"({"count": 2.5})"), R"(object "a": Probe.count: expects an integer, not a number)"},
    {"IntOutOfRange", PROBE(R"({"count": 3000000000})"), R"(object "a": Probe.count: 3000000000 is out of range)"},
    {"BoolAsInt", PROBE(R"({"flag": 1})"), R"(object "a": Probe.flag: expects a boolean, not an integer)"},
    {"FloatAsText", PROBE(R"({"speed": "fast"})"), R"(object "a": Probe.speed: expects a number, not text)"},
    {"TextAsNumber", PROBE(R"({"text": 5})"), R"(object "a": Probe.text: expects text, not an integer)"},
    {"ShortColour", PROBE(R"({"tint": "#12345"})"), R"(object "a": Probe.tint: "#12345" is not a colour "#RRGGBB" or "#RRGGBBAA")"},
    {"ColourWithoutHash", PROBE(R"({"tint": "FFFFFF"})"), R"(object "a": Probe.tint: "FFFFFF" is not a colour "#RRGGBB" or "#RRGGBBAA")"},
    {"Vec2TooLong", PROBE(R"({"offset": [1, 2, 3]})"), R"(object "a": Probe.offset: expects [x, y])"},
    {"Vec3OfText", PROBE(R"({"target": ["1", 2, 3]})"), R"(object "a": Probe.target: expects [x, y] or [x, y, z] of numbers)"},
    {"ListElement", PROBE(R"({"numbers": [1, "two"]})"), R"(object "a": Probe.numbers[1]: expects an integer, not text)"},
    {"ListNotArray", PROBE(R"({"words": "x"})"), R"(object "a": Probe.words: expects an array, not text)"},
    {"MissingClip", PROBE(R"({"clip": "sounds/guitar/E9"})"), R"(object "a": Probe.clip: no sound clip "sounds/guitar/E9")"},
    {"MissingClipInList", PROBE(R"({"clips": ["sounds/beep", "sounds/none"]})"),
     R"(object "a": Probe.clips[1]: no sound clip "sounds/none")"},
    {"UnsafeResourcePath", PROBE(R"({"clip": "../secret"})"),
     R"(object "a": Probe.clip: "../secret" is not a resource path (relative, no ".."))"},
    {"ClipAsNumber", PROBE(R"({"clip": 3})"), R"(object "a": Probe.clip: expects a sound clip path, not an integer)"},
    {"MissingTemplate", PROBE(R"({"prefab": "templates/none"})"), R"(object "a": Probe.prefab: no template "templates/none")"},
    {"BrokenTemplate", PROBE(R"({"prefab": "templates/broken"})"),
     R"(object "a": Probe.prefab: templates/broken.json: object "x": unknown component type "Nope")"},
    {"TwoRootTemplate", PROBE(R"({"prefab": "templates/two"})"),
     R"(object "a": Probe.prefab: templates/two.json: a template holds exactly one root object, this one has 2)"},
    {"CopyOfAMissingTemplate", R"({"id": 1, "name": "a", "template": "templates/none"})",
     R"(object "a": template: no template "templates/none")"},
    {"CopyOfABrokenTemplate", R"({"id": 1, "name": "a", "template": "templates/broken"})",
     R"(object "a": template: templates/broken.json: object "x": unknown component type "Nope")"},
    {"TemplateThatCopiesItself", R"({"id": 1, "name": "a", "template": "templates/self"})",
     R"(object "a": template: templates/self.json: object "s": template: a template cannot copy itself (templates/self -> templates/self))"},
    {"TemplatesThatCopyEachOther", R"({"id": 1, "name": "a", "template": "templates/ping"})",
     R"(object "a": template: templates/ping.json: object "p": template: templates/pong.json: object "q": template: a template cannot copy itself (templates/ping -> templates/pong -> templates/ping))"},
    {"FieldOfATemplateThatCopiesItself", PROBE(R"({"prefab": "templates/self"})"),
     R"(object "a": Probe.prefab: templates/self.json: object "s": template: a template cannot copy itself (templates/self -> templates/self))"},
    {"CopyWithAnUnknownField", R"({"id": 1, "name": "a", "template": "templates/probe", "components": [
        {"type": "Probe", "fields": {"cuont": 1}}]})",
     R"(object "a": Probe has no field "cuont")"},
    {"ReferenceToMissingObject", PROBE(R"({"other": {"object": 9}})"), R"(object "a": Probe.other: object: no object with id 9 in the file)"},
    {"ReferenceAsNumber", PROBE(R"({"other": 2})"), R"(object "a": Probe.other: expects {"object": id} or null, not an integer)"},
    {"ReferenceUnknownKey", PROBE(R"({"other": {"object": 2, "comp": "Plain"}})"), R"(object "a": Probe.other: unknown key "comp")"},
    {"ComponentRefWithoutComponent", PROBE(R"({"peer": {"object": 2}})"), R"(object "a": Probe.peer: object "b" has no Probe)"},
    {"ReferenceToAbsentComponent", PROBE(R"({"other": {"object": 2, "component": "Probe"}})"),
     R"(object "a": Probe.other: object "b" has no Probe)"},
    {"EventNotArray", PROBE(R"({"onFire": {"target": 1}})"), R"(object "a": Probe.onFire: expects an array of calls, not an object)"},
    {"EventMissingMethod", PROBE(R"({"onFire": [{"target": 1, "component": "Probe"}]})"), R"(object "a": Probe.onFire[0]: no "method")"},
    {"EventUnknownTarget", PROBE(R"({"onFire": [{"target": 5, "component": "Probe", "method": "poke"}]})"),
     R"(object "a": Probe.onFire[0]: target: no object with id 5 in the file)"},
    {"EventUnknownType", PROBE(R"({"onFire": [{"target": 1, "component": "Prob", "method": "poke"}]})"),
     R"(object "a": Probe.onFire[0]: unknown component type "Prob")"},
    {"EventTargetLacksComponent", PROBE(R"({"onFire": [{"target": 2, "component": "Probe", "method": "poke"}]})"),
     R"(object "a": Probe.onFire[0]: object "b" has no Probe)"},
    {"EventUnknownMethod", PROBE(R"({"onFire": [{"target": 1, "component": "Probe", "method": "pokes"}]})"),
     R"(object "a": Probe.onFire[0]: Probe has no callable method "pokes")"},
    {"EventArgumentMissing", PROBE(R"({"onFire": [{"target": 1, "component": "Probe", "method": "setCount"}]})"),
     R"(object "a": Probe.onFire[0]: Probe.setCount needs an argument (an integer))"},
    {"EventArgumentNotTaken", PROBE(R"({"onFire": [{"target": 1, "component": "Probe", "method": "poke", "argument": 1}]})"),
     R"(object "a": Probe.onFire[0]: Probe.poke takes no argument)"},
    {"EventArgumentWrongKind", PROBE(R"({"onFire": [{"target": 1, "component": "Probe", "method": "setFlag", "argument": "yes"}]})"),
     R"(object "a": Probe.onFire[0]: argument: expects a boolean, not text)"},
    {"DuplicateKeyHidesAType", R"({"id": 1, "name": "a", "components": [{"type": "Nope", "type": "Plain"}]})",
     R"(not valid JSON: duplicate key "type")"},
    {"DuplicateField", PROBE(R"({"count": 1, "count": 2})"), R"(not valid JSON: duplicate key "count")"},
    {"BytesAfterTheDocument", R"(!{"format": 1, "objects": []} {"format": 1})",
     "not valid JSON: parse error at line 1, column 30: syntax error while parsing value - unexpected '{'; expected end of input"},
    {"FloatBeyondFloatRange", PROBE(R"({"speed": 1e39})"), R"(object "a": Probe.speed: 1e+39 is beyond the range of a float)"},
    {"NumberBeyondDoubleRange", PROBE(R"({"speed": -1e400})"), "not valid JSON: a number out of range"},
    {"PositionBeyondFloatRange", R"({"id": 1, "name": "a", "position": [0, 3.5e38, 0]})",
     R"(object "a": position: 3.5e+38 is beyond the range of a float)"},
    {"EnumerationOutsideItsSet", PROBE(R"({"mode": 3})"), R"(object "a": Probe.mode: 3 is not one of 0, 1, 2)"},
    {"EnumerationBelowItsSet", PROBE(R"({"mode": -1})"), R"(object "a": Probe.mode: -1 is not one of 0, 1, 2)"},
    {"NumberAboveItsRange", PROBE(R"({"level": 10.5})"), R"(object "a": Probe.level: 10.5 is not in 0..10)"},
    {"NumberBelowItsRange", PROBE(R"({"level": -1})"), R"(object "a": Probe.level: -1 is not in 0..10)"},
    {"EventObjectArgumentMissing",
     PROBE(R"({"onFire": [{"target": 1, "component": "Probe", "method": "pointAt", "argument": {"object": 8}}]})"),
     R"(object "a": Probe.onFire[0]: argument: object: no object with id 8 in the file)"},
};

/// Steps frames until the condition holds (the worker thread needs wall-clock time).
template <class F>
void stepUntil(World& world, F done) {
    // Gives up after 5000 rounds of at least 1 ms each, so about five seconds or more. It reports
    // nothing when that happens, so the caller has to check the outcome itself.
    for (int i = 0; i < 5000 && !done(); ++i) {
        world.step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Needed because TEST_P takes its parameter type from a fixture class; it adds no state of its
// own.
class BadSceneFile : public ::testing::TestWithParam<BadCase> {};

// Runs once for each row of badCases. A good scene is brought up first, then the bad file is asked
// for twice, by loadScene and by loadSceneAsync, and after both the good scene must still be
// active.
TEST_P(BadSceneFile, IsRefusedWithOneMessageAndTheCurrentSceneGoesOn) {
    registerTestTypes();
    TempAssets assets;
    // Every template is written for every case, whichever one the case uses. Two of them are
    // broken on their own account: this one names an unknown type and the next has two roots.
    assets.write("templates/broken.json", R"({"format": 1, "objects": [{"id": 1, "name": "x", "components": [{"type": "Nope"}]}]})");
    assets.write("templates/two.json", R"({"format": 1, "objects": [{"id": 1, "name": "x"}, {"id": 2, "name": "y"}]})");
    assets.write("templates/probe.json", R"({"format": 1, "objects": [{"id": 1, "name": "p", "components": [{"type": "Probe"}]}]})");
    // This template copies itself, and the two after it copy each other, so following ping leads
    // to pong and back to ping. The reader has to notice the loop, as expanding it would never
    // end.
    assets.write("templates/self.json", R"({"format": 1, "objects": [{"id": 1, "name": "s", "template": "templates/self"}]})");
    assets.write("templates/ping.json", R"({"format": 1, "objects": [{"id": 1, "name": "p", "template": "templates/pong"}]})");
    assets.write("templates/pong.json", R"({"format": 1, "objects": [{"id": 1, "name": "q", "template": "templates/ping"}]})");
    assets.write("scenes/good.json", R"({"format": 1, "objects": [{"id": 1, "name": "still here"}]})");
    assets.write("scenes/bad.json", wrap(GetParam().objects));

    World world;
    // The loader has to be in place before the first loadScene, since it is what turns a path into
    // a scene.
    world.scenes().setLoader(std::make_shared<SceneFileLoader>());
    world.scenes().setSceneList({{"good", "scenes/good.json", {}}, {"bad", "scenes/bad.json", {}}});
    ASSERT_TRUE(world.scenes().loadScene("good"));
    // The good scene must be up before the bad one is asked for, or there would be no current
    // scene to keep.
    world.step(1.0 / 60.0);

    // Created after the good scene is up, so the count below concerns the bad file only.
    LogCapture log;
    // The direct load reads and checks the file within the call, so the refusal and its message
    // are there at once, without a step.
    EXPECT_FALSE(world.scenes().loadScene("bad"));
    EXPECT_EQ(world.scenes().lastError(), std::string("scenes/bad.json: ") + GetParam().message);
    EXPECT_EQ(log.errors(), 1u) << "one message";
    // One more frame shows that the refused load left no switch behind that would still be carried
    // out.
    world.step(1.0 / 60.0);
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.objects()[0]->name(), "still here");
    EXPECT_EQ(world.scenes().activeScene()->name, "good");

    // A background load of the same file is refused when it would switch.
    auto op = world.scenes().loadSceneAsync("bad");
    // The call succeeds even for a bad file, because the mistake is not known yet. A non-null
    // operation therefore says nothing about whether the scene will load.
    ASSERT_NE(op, nullptr) << "prepared later, on the worker";
    // The pending flag drops when the change is over, refused or not, so the checks after this
    // line tell which it was.
    stepUntil(world, [&] { return !world.scenes().changePending(); });
    EXPECT_EQ(world.scenes().lastError(), std::string("scenes/bad.json: ") + GetParam().message);
    EXPECT_EQ(world.scenes().activeScene()->name, "good");
}

// The last argument names each test after its case instead of its index, so a failure reads
// Cases/BadSceneFile and so on, ending in /NoId for example.
INSTANTIATE_TEST_SUITE_P(Cases, BadSceneFile, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadSceneFileTest, AMissingFileIsRefused) {
    TempAssets assets;
    World world;
    world.scenes().setLoader(std::make_shared<SceneFileLoader>());
    LogCapture log;
    // The scene is given as a SceneInfo, so no scene list has to be set first.
    EXPECT_FALSE(world.scenes().loadScene(SceneInfo{"gone", "scenes/gone.json", {}}));
    EXPECT_EQ(world.scenes().lastError(), "scenes/gone.json: no such file in the resource folders");
}

TEST(BadSceneFileTest, TheEnabledKeyOnAComponentWithoutTheFlagIsReportedAtBuild) {
    registerTestTypes();
    TempAssets assets;
    assets.write("scenes/plain.json",
                 R"({"format": 1, "objects": [{"id": 1, "name": "p", "components": [{"type": "Plain", "enabled": false}]}]})");
    World world;
    world.scenes().setLoader(std::make_shared<SceneFileLoader>());
    LogCapture log;
    // The load itself succeeds: the text is well formed and the type is known. That Plain has no
    // enabled flag comes out only while the scene is being built.
    ASSERT_TRUE(world.scenes().loadScene(SceneInfo{"plain", "scenes/plain.json", {}}));
    world.step(1.0 / 60.0);
    // lastError can be set although the scene was loaded, so a caller cannot take it as a sign of
    // refusal.
    EXPECT_EQ(world.scenes().lastError(), R"(scenes/plain.json: object "p": Plain has no enabled flag; it stays enabled)");
    EXPECT_EQ(log.errors(), 1u) << "one message";
    EXPECT_EQ(world.objects().size(), 1u) << "the rest of the scene is built";
}

TEST(BadSceneFileTest, NulBytesAndDeepNestingAreRefusedWithOneMessage) {
    registerTestTypes();
    // A complete, valid file. With a NUL and more text behind it, it shows that the reader does
    // not stop at the NUL and accept what came before. Offsets count from 0, so the NUL sits at
    // good.size().
    const std::string good = wrap(R"({"id": 1, "name": "a"})");
    // Puts an array nested the given number of levels into the object's "comment", which makes the
    // whole file three levels deeper than that.
    auto nest = [](std::size_t levels) {
        return wrap((R"({"id": 1, "name": "a", "comment": )" + std::string(levels, '[') + std::string(levels, ']') + "}").c_str());
    };
    // The length is passed with "\0" because a string built from the bare literal would end at the
    // NUL and be empty. With a limit of 64, the third case has 62 brackets and 3 levels around
    // them, 65 in all and one too many. The 200000 levels make sure depth is refused by the limit
    // and not by running out of stack.
    const std::pair<std::string, std::string> cases[] = {
        {good + std::string("\0", 1) + "anything", "not valid JSON: a NUL byte at offset " + std::to_string(good.size())},
        {std::string("\0", 1), "not valid JSON: a NUL byte at offset 0"},
        // The file's object and "objects" and the object make three levels around the comment.
        {nest(StrictJson::maxNesting - 3 + 1), "not valid JSON: nested deeper than 64 levels"},
        {nest(200000), "not valid JSON: nested deeper than 64 levels"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_EQ(parseSceneDocument(text, "t.json", false, error), nullptr);
        EXPECT_EQ(error, "t.json: " + message);
    }
    std::string error;
    // The other side of the boundary: 61 brackets and 3 levels around them make exactly 64, which
    // is accepted.
    EXPECT_NE(parseSceneDocument(nest(StrictJson::maxNesting - 3), "t.json", false, error), nullptr) << error;
}

TEST(BadSceneFileTest, AnUnknownSortingLayerIsRefusedWhenTheFileIsRead) {
    registerTestTypes();
    SceneRules rules;
    rules.sortingLayers = {"Background", "Default"};
    std::string error;
    const std::string known = wrap(PROBE(R"({"layerName": "Background"})"));
    // The listed name has to pass first, so that the refusal below can only come from the misspelt
    // one.
    EXPECT_NE(parseSceneDocument(known, "t.json", false, error, rules), nullptr) << error;
    const std::string unknown = wrap(PROBE(R"({"layerName": "Backgruond"})"));
    // The same text is refused here and accepted further down; only the rules differ. An empty
    // list of layers turns the check off instead of refusing every name.
    EXPECT_EQ(parseSceneDocument(unknown, "t.json", false, error, rules), nullptr);
    EXPECT_EQ(error, R"(t.json: object "a": Probe.layerName: sorting layer "Backgruond" is not in the project's sorting layers)");
    // Without a project's list (code and tests that set none), any name passes.
    EXPECT_NE(parseSceneDocument(unknown, "t.json", false, error, SceneRules{}), nullptr) << error;
}

// A file read again parses what it holds now: the same text again, a changed one, a broken one.
TEST(BadSceneFileTest, AFileReadAgainGivesWhatItHoldsNow) {
    const std::string a = wrap(R"({"id": 1, "name": "a"})"), b = wrap(R"({"id": 1, "name": "b"}, {"id": 2, "name": "c"})");
    // The order matters: the same text twice, then another under the same file name, then the
    // first again. A result kept by name alone would give "a" on the third read, where "b" and "c"
    // are expected.
    const std::pair<std::string, std::vector<std::string>> reads[] = {{a, {"a"}}, {a, {"a"}}, {b, {"b", "c"}}, {a, {"a"}}};
    for (const auto& [text, names] : reads) {
        std::string error;
        auto doc = parseSceneDocument(text, "again.json", false, error);
        ASSERT_NE(doc, nullptr) << error;
        std::vector<std::string> got;
        for (const auto& o : doc->objects) got.push_back(o.name);
        EXPECT_EQ(got, names);
    }
    std::string error;
    // Cuts off the closing "]}", so the text ends inside the objects array.
    EXPECT_EQ(parseSceneDocument(a.substr(0, a.size() - 2), "again.json", false, error), nullptr);
    EXPECT_NE(error.find("again.json: not valid JSON"), std::string::npos) << error;
    // The good text must parse straight after the broken one, so a failed read may not stick to
    // the file name.
    EXPECT_NE(parseSceneDocument(a, "again.json", false, error), nullptr) << error;
}

TEST(BadSceneFileTest, AParentChainDeeperThanTheLimitIsRefused) {
    // Each object is the child of the one before it, so object oN lies N levels deep and a chain
    // of n objects reaches level n - 1. Parents come before their children, as the format demands.
    auto chain = [](int objects) {
        std::string text = R"({"format": 1, "objects": [{"id": 0, "name": "o0"})";
        // Doubled braces are how fmt writes a single one; the plain {} pairs take the numbers.
        for (int i = 1; i < objects; ++i) text += fmt::format(R"(, {{"id": {}, "name": "o{}", "parent": {}}})", i, i, i - 1);
        return text + "]}";
    };
    std::string error;
    // With a limit of 256 this makes 257 objects, o0 to o256, and the deepest is exactly at the
    // limit.
    EXPECT_NE(parseSceneDocument(chain(Transform::maxDepth + 1), "t.json", false, error), nullptr) << error;
    // 258 objects put o257 one level too deep. The chain of 50000 must give the same message,
    // which shows that reading stops at the first object beyond the limit.
    for (int objects : {Transform::maxDepth + 2, 50000}) {
        EXPECT_EQ(parseSceneDocument(chain(objects), "t.json", false, error), nullptr);
        EXPECT_EQ(error, R"(t.json: object "o257": is nested 257 levels deep (the limit is 256))");
    }
}

// Templates of a few objects that each copy the one before twice would make 2^21 objects
// from 21 small files: the objects one file makes are limited, copies counted.
TEST(BadSceneFileTest, CopiesThatMultiplyBeyondTheObjectLimitAreRefused) {
    TempAssets assets;
    assets.write("templates/t0.json", R"({"format": 1, "objects": [{"id": 1, "name": "leaf"}]})");
    // Each template is a root with two copies of the one before, so its size is twice the previous
    // size plus 1: 1, 3, 7, 15 and so on. {0} is filled with k - 1 in both copies.
    for (int k = 1; k <= 20; ++k)
        assets.write(fmt::format("templates/t{}.json", k),
                     fmt::format(R"({{"format": 1, "objects": [{{"id": 1, "name": "r"}},
                                   {{"id": 2, "name": "x", "parent": 1, "template": "templates/t{0}"}},
                                   {{"id": 3, "name": "y", "parent": 1, "template": "templates/t{0}"}}]}})",
                                 k - 1));
    std::string error;
    // Template k makes 2^(k+1) - 1 objects: 13 is the first beyond the limit.
    static_assert(SceneDocument::maxObjects >= (1 << 13) - 1 && SceneDocument::maxObjects < (1 << 14) - 1);
    // Object "a" takes the place of the template's root and is not counted on top of it, so the
    // file makes 8191 objects and not 8192.
    auto fits = parseSceneDocument(wrap(R"({"id": 1, "name": "a", "template": "templates/t12"})"), "t.json", false, error);
    ASSERT_NE(fits, nullptr) << error;
    EXPECT_EQ(fits->objects.size(), (1u << 13) - 1);
    // Expanding t20 goes down through the smaller templates first. Those up to t12 fit, and t13 is
    // the first that does not: its root and first copy "x" make 1 + 8191 = 8192 objects, and the
    // second copy "y" would bring that to 16383. This is why the message names t13 and "y".
    EXPECT_EQ(parseSceneDocument(wrap(R"({"id": 1, "name": "a", "template": "templates/t20"})"), "t.json", false, error),
              nullptr);
    // Only the end is compared, because the message starts with the chain of templates that leads
    // from t20 down to t13.
    EXPECT_TRUE(error.ends_with(R"(templates/t13.json: object "y": makes more than 10000 objects in the file, its templates' copies counted (the limit))"))
        << error;
}

TEST(BadSceneFileTest, EveryTruncationOfAValidFileIsRefusedOrLoadedWithoutACrash) {
    registerTestTypes();
    TempAssets assets;
    // Mixes a number, a colour, a reference, a list, a clip and an event call, so that the cuts
    // fall inside many kinds of value.
    const std::string text = wrap(PROBE(
        R"({"count": 1, "tint": "#FFFFFF", "other": {"object": 2}, "numbers": [1, 2], "clip": "sounds/beep",
            "onFire": [{"target": 1, "component": "Probe", "method": "setCount", "argument": 3}]})"));
    std::string error;
    // The whole text has to be valid, otherwise the refusals in the loop would prove nothing about
    // cutting it short.
    ASSERT_TRUE(parseSceneDocument(text, "t.json", false, error)) << error;
    // Tries each proper prefix, from the empty text up to the one that lacks only the last brace.
    // That brace closes the outermost object, so no prefix is a complete document.
    for (std::size_t n = 0; n < text.size(); ++n) {
        // Cleared on each pass, so that the check on the message cannot be met by one left from
        // the pass before.
        error.clear();
        // The view ends at n without a NUL behind it, so the reader has to go by the length and
        // must not look past it.
        auto doc = parseSceneDocument(std::string_view(text).substr(0, n), "t.json", false, error);
        EXPECT_TRUE(doc == nullptr) << "a truncated file cannot be whole: " << n;
        EXPECT_TRUE(error.starts_with("t.json: ")) << error;
    }
}

} // namespace
