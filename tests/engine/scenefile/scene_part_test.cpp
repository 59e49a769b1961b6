// Parts of a scene in files of their own: read against the scene (naming its objects by
// name), put in at a position, and built as if the scene had held them all along.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scenefile/scene_builder.h"
#include "engine/scenefile/scene_document.h"
#include "test_types.h"

using namespace engine;
using namespace scenefile_test;

namespace {

// Works below the scene manager, with no loader: a test parses the host text into a SceneDocument,
// parses the part against it, inserts the part, and then builds the document into the world. The
// build comes last because the insertion changes the document, not objects that already exist.
class ScenePartTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestTypes(); }

    // Reports a refusal with its message but still returns the null document, so callers assert on
    // the result before they use it.
    std::shared_ptr<SceneDocument> scene(const std::string& text) {
        std::string error;
        auto doc = parseSceneDocument(text, "scenes/host.json", false, error);
        EXPECT_TRUE(doc) << error;
        return doc;
    }
    // Returns the first object with this name, or null.
    GameObject* object(std::string_view name) {
        for (GameObject* o : world.objects())
            if (o->name() == name) return o;
        return nullptr;
    }

    // The parsers take text directly, so no test here writes a scene or part file. Paths such as
    // parts/bad.json serve to name the source in messages.
    TempAssets assets;
    World world;
    LogCapture log;
};

// "a" refers to "b", which comes after the place where the part goes in: the insertion must
// move that reference along.
TEST_F(ScenePartTest, APartNamesTheScenesObjectsAndGoesInWhereItIsPut) {
    // a and b refer to each other by id, across the spot where the part will go in.
    auto host = scene(R"({"format": 1, "objects": [
        {"id": 1, "name": "a", "components": [{"type": "Probe", "fields": {"other": {"object": 3}}}]},
        {"id": 2, "name": "holder", "components": [{"type": "Plain"}]},
        {"id": 3, "name": "b", "components": [{"type": "Probe", "fields": {"other": {"object": 1}}}]}
    ]})");
    ASSERT_TRUE(host);
    std::string error;
    // In a part, a number is an id of the part itself and a string is the name of an object in the
    // host scene. So {"object": 8} is q, while {"object": "b"} is the host's b. The host is passed
    // in so that the names can be looked up.
    auto part = parseScenePart(R"({"format": 1, "objects": [
        {"id": 7, "name": "p", "components": [{"type": "Probe", "fields": {
            "other": {"object": "b"}, "peer": {"object": 8},
            "objects": [{"object": "a"}, {"object": 9}],
            "onFire": [{"target": "b", "component": "Probe", "method": "poke"}]}}]},
        {"id": 8, "name": "q", "parent": 7, "components": [{"type": "Probe"}]},
        {"id": 9, "name": "r", "components": [{"type": "Probe", "fields": {"peer": {"object": "a"}}}]}
    ]})", "parts/p.json", *host, error);
    ASSERT_TRUE(part) << error;
    // The 2 is the place in the host's object list and the 1 is the index of the parent, holder;
    // both count before the insertion. The three new objects push b from index 2 to 5.
    ASSERT_TRUE(insertScenePart(*host, 2, *part, 1, PartRoots::First, error)) << error;
    // In creation order: a, holder, p, q, r, b.
    ASSERT_EQ(host->objects.size(), 6u);
    EXPECT_EQ(host->objects[2].name, "p");
    // Depths follow the new parent: p, a root in its own file, is now one level below holder, and
    // its child q is at 2.
    EXPECT_EQ(host->objects[2].depth, 1);
    EXPECT_EQ(host->objects[3].depth, 2);
    EXPECT_EQ(host->objects[5].name, "b");

    // The build is judged by whether this string stays empty, so nothing may be left in it from
    // before.
    error.clear();
    buildSceneDocument(world, *host, nullptr, error);
    ASSERT_TRUE(error.empty()) << error;
    GameObject *a = object("a"), *holder = object("holder"), *b = object("b"), *p = object("p"), *q = object("q"),
               *r = object("r");
    ASSERT_TRUE(a && holder && b && p && q && r);
    EXPECT_EQ(p->transform().parent(), &holder->transform()) << "the first root goes under the parent";
    EXPECT_EQ(q->transform().parent(), &p->transform());
    EXPECT_EQ(r->transform().parent(), nullptr) << "the other roots stay at the top";
    auto* pp = p->getComponent<Probe>();
    EXPECT_EQ(pp->other.get(), b);
    EXPECT_EQ(pp->peer.get(), q->getComponent<Probe>());
    ASSERT_EQ(pp->objects.size(), 2u);
    EXPECT_EQ(pp->objects[0].get(), a);
    EXPECT_EQ(pp->objects[1].get(), r);
    EXPECT_EQ(r->getComponent<Probe>()->peer.get(), a->getComponent<Probe>());
    pp->onFire.invoke();
    EXPECT_EQ(b->getComponent<Probe>()->pokes, 1);
    // The scene's own references, moved along where the part pushed their targets.
    EXPECT_EQ(a->getComponent<Probe>()->other.get(), b);
    EXPECT_EQ(b->getComponent<Probe>()->other.get(), a);
}

TEST_F(ScenePartTest, EveryRootCanGoUnderTheParent) {
    auto host = scene(R"({"format": 1, "objects": [{"id": 1, "name": "holder"}, {"id": 2, "name": "kid", "parent": 1}]})");
    ASSERT_TRUE(host);
    std::string error;
    // These ids are also used in the host scene. They don't clash, because a part has its own ids.
    auto part = parseScenePart(R"({"format": 1, "objects": [{"id": 1, "name": "x"}, {"id": 2, "name": "y"}]})",
                               "parts/two.json", *host, error);
    ASSERT_TRUE(part) << error;
    // Place 2 is the end of the host's two objects, and parent 0 is holder.
    ASSERT_TRUE(insertScenePart(*host, 2, *part, 0, PartRoots::All, error)) << error;
    buildSceneDocument(world, *host, nullptr, error);
    ASSERT_TRUE(error.empty()) << error;
    const Transform& holder = object("holder")->transform();
    // The one child it had plus the two roots of the part make 3. The kid comes earlier in the
    // document and so stays at index 0.
    ASSERT_EQ(holder.childCount(), 3);
    EXPECT_EQ(holder.getChild(1)->gameObject().name(), "x");
    EXPECT_EQ(holder.getChild(2)->gameObject().name(), "y");
}

TEST_F(ScenePartTest, APartThatNamesNoOrTwoObjectsOfTheSceneIsRefusedNamingItsFile) {
    auto host = scene(R"({"format": 1, "objects": [
        {"id": 1, "name": "twin", "components": [{"type": "Probe"}]},
        {"id": 2, "name": "twin", "components": [{"type": "Probe"}]},
        {"id": 3, "name": "solo"}
    ]})");
    ASSERT_TRUE(host);
    // fields is a fragment of JSON that is set into the Probe's "fields" object; message is text
    // that the error must contain.
    const struct {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"("other": {"object": "ghost"})",
         R"(parts/bad.json: object "p": Probe.other: object: the scene has no object called "ghost")"},
        {R"("other": {"object": "twin"})", "the scene has more than one object called \"twin\""},
        {R"("peer": {"object": "solo"})", "object \"solo\" has no Probe"},
        {R"("onFire": [{"target": "solo", "component": "Probe", "method": "poke"}])", "object \"solo\" has no Probe"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto part = parseScenePart(std::string(R"({"format": 1, "objects": [{"id": 1, "name": "p", "components": [
            {"type": "Probe", "fields": {)") + c.fields + "}}]}]}",
                                   "parts/bad.json", *host, error);
        EXPECT_FALSE(part) << c.fields;
        // Searches within the error, since just the first row spells out the full text with file,
        // object and field.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(parseScenePart(R"({"format": 1, "objects": []})", "parts/empty.json", *host, error));
    EXPECT_EQ(error, "parts/empty.json: holds no object");
    // A scene file itself still takes only ids.
    EXPECT_FALSE(parseSceneDocument(R"({"format": 1, "objects": [{"id": 1, "name": "p", "components": [
        {"type": "Probe", "fields": {"other": {"object": "p"}}}]}]})", "scenes/plain.json", false, error));
}

} // namespace
