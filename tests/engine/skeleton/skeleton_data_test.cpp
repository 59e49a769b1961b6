// Skeleton files: what a good file gives, and one message naming the file and the field
// for each kind of fault.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/data/input_file.h"
#include "engine/skeleton/skeleton_data.h"
#include "skeleton_fixture.h"

using namespace engine;
using tbtest::SkeletonFiles;

// Loads skeleton JSON files written under the fixture's temporary resource root and checks the
// parsed data, the error texts and the sampling of keys. The form of load that takes an error
// string returns null and fills that string, while the form without it logs the failure. Loaded
// data is shared through a cache keyed by resource path, so a test that rewrites a file under the
// same path has to clear the cache before loading again. The fixture supplies the arm skeleton and
// resets the caches around each test.
TEST_F(SkeletonFiles, AGoodFileGivesBonesSlotsAndAnimationsSharedByPath) {
    std::string error;
    auto data = SkeletonData::load("skeletons/arm", error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->resourcePath(), "skeletons/arm");
    ASSERT_EQ(data->bones().size(), 3u);
    // Parents are held as indices into bones(): "hand" is bone 2 and its parent "upper" is bone 1.
    EXPECT_EQ(data->bones()[2].parent, 1);
    EXPECT_EQ(data->bones()[1].setup.position, glm::vec2(1, 0));
    ASSERT_EQ(data->slots().size(), 1u);
    EXPECT_EQ(data->slots()[0].bone, 2);
    ASSERT_TRUE(data->slots()[0].sprite);
    const SkeletonAnimationData* wave = data->findAnimation("wave");
    ASSERT_TRUE(wave);
    // "wave" gives neither a duration nor a loop flag, so 2.0 comes from the time of its last key
    // and looping is the default. "reach" turns looping off explicitly.
    EXPECT_FLOAT_EQ(wave->duration, 2.0f);
    EXPECT_TRUE(wave->loop);
    EXPECT_FALSE(data->findAnimation("reach")->loop);
    EXPECT_EQ(data->findAnimation("jump"), nullptr);
    // This compares shared pointers, so the second load must return the same object, not an equal
    // copy.
    EXPECT_EQ(SkeletonData::load("skeletons/arm"), data);
}

TEST(SkeletonTimeline, LinearAndSteppedKeysAndTheEnds) {
    BoneTimeline tl;
    tl.keys = {{0.0f, {0, 0}, false}, {1.0f, {10, 0}, true}, {2.0f, {20, 4}, false}};
    struct Case {
        float time;
        glm::vec2 value;
    } cases[] = {{-1.0f, {0, 0}}, {0.0f, {0, 0}}, {0.25f, {2.5f, 0}}, {1.0f, {10, 0}},
                 {1.5f, {10, 0}}, {1.99f, {10, 0}}, {2.0f, {20, 4}}, {9.0f, {20, 4}}};
    for (const Case& c : cases) {
        glm::vec2 v = tl.sample(c.time);
        EXPECT_NEAR(v.x, c.value.x, 1e-5) << "time " << c.time;
        EXPECT_NEAR(v.y, c.value.y, 1e-5) << "time " << c.time;
    }
}

TEST_F(SkeletonFiles, BrokenFilesAreRefusedNamingTheFileAndTheField) {
    // text is the whole content of the file, and message is a part of the error it must produce,
    // usually starting with the path of the field at fault.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ nope", "not valid JSON"},
        {R"({"bones": [{"name": "root"}]})", "format: missing"},
        {R"({"format": 2, "bones": [{"name": "root"}]})", "format: only format 1"},
        {R"({"format": 1, "bones": [], "x": 1})", "unknown key \"x\""},
        {R"({"format": 1, "bones": []})", "bones: expects an array of at least one bone"},
        {R"({"format": 1, "bones": [{"name": "root"}, {"name": "arm", "parent": "leg"}]})", "bones[1].parent: no bone \"leg\""},
        {R"({"format": 1, "bones": [{"name": "root"}, {"name": "arm"}]})", "bones[1].parent: only the first bone is the root"},
        {R"({"format": 1, "bones": [{"name": "root"}, {"name": "arm", "parent": "arm"}]})", "bones[1].parent: no bone \"arm\""},
        {R"({"format": 1, "bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "bones[1].name: a second bone"},
        {R"({"format": 1, "bones": [{"name": "root", "rotaton": 3}]})", "bones[0]: unknown key \"rotaton\""},
        {R"({"format": 1, "bones": [{"name": "root", "position": [1]}]})", "bones[0].position: expects"},
        {R"({"format": 1, "bones": [{"name": "root"}], "slots": [{"bone": "root", "sprite": "sprites/none"}]})",
         "slots[0].sprite: no sprite \"sprites/none\""},
        {R"({"format": 1, "bones": [{"name": "root"}], "slots": [{"bone": "root", "sprite": "../x"}]})",
         "slots[0].sprite: \"../x\" is not a resource path"},
        {R"({"format": 1, "bones": [{"name": "root"}], "slots": [{"bone": "hip"}]})", "slots[0].bone: no bone \"hip\""},
        {R"({"format": 1, "bones": [{"name": "root"}], "slots": [{"bone": "root", "color": "red"}]})", "slots[0].color"},
        {R"({"format": 1, "bones": [{"name": "root"}], "animations": {"idle": {"bones": {"tail": {}}}}})",
         "animations.idle.bones.tail: no bone \"tail\""},
        {R"({"format": 1, "bones": [{"name": "root"}], "animations": {"idle": {"bones": {"root": {"rotate": [
            {"time": 1, "value": 0}, {"time": 0.5, "value": 3}]}}}}})",
         "animations.idle.bones.root.rotate[1].time: keys must be in increasing time order"},
        {R"({"format": 1, "bones": [{"name": "root"}], "animations": {"idle": {"bones": {"root": {"rotate": [
            {"time": 0, "value": 0, "curve": "bezier"}]}}}}})",
         "animations.idle.bones.root.rotate[0].curve: \"bezier\""},
        {R"({"format": 1, "bones": [{"name": "root"}], "animations": {"idle": {"bones": {"root": {"translate": [
            {"time": 0, "value": 4}]}}}}})",
         "animations.idle.bones.root.translate[0].value: expects"},
        {R"({"format": 1, "bones": [{"name": "root"}], "animations": {"idle": {"duration": 0.5, "bones": {"root": {"scale": [
            {"time": 1, "value": 2}]}}}}})",
         "animations.idle.duration: 0.5 ends before the last key"},
    };
    for (const Case& c : cases) {
        write("skeletons/broken.json", c.text);
        // Each case reuses one path, so without this a load could be answered from what an earlier
        // case left in the cache.
        SkeletonData::clearCache();
        std::string error;
        EXPECT_EQ(SkeletonData::load("skeletons/broken", error), nullptr) << c.text;
        // rfind with position 0 can match only at the very start, so this checks that the error
        // begins with the file name.
        EXPECT_EQ(error.rfind("skeletons/broken.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(SkeletonData::load("skeletons/missing", error), nullptr);
    EXPECT_NE(error.find("no file skeletons/missing.json"), std::string::npos) << error;

    // The logging form reports a broken path once.
    LogCapture log;
    // The file still holds the last case of the table, a duration of 0.5 with a key at 1, which is
    // why the message counted below is about the duration. A case added at the end of the table
    // changes what is expected here.
    EXPECT_EQ(SkeletonData::load("skeletons/broken"), nullptr);
    EXPECT_EQ(SkeletonData::load("skeletons/broken"), nullptr);
    EXPECT_EQ(log.errors("skeletons/broken.json: animations.idle.duration"), 1u);
}

// Each bone names its parent, and animations and slots name bones: a file of many bones
// (400,000 here, about 15 MB, under the input limit) must load in time proportional to it.
TEST_F(SkeletonFiles, AFileOfManyBonesLoadsAndFindsEachByName) {
    // Bone names are the indices in hexadecimal, and the parent of bone i is i / 2: bones 2 and 3
    // hang from 1, which hangs from 0. A parent therefore comes before its children in the file,
    // as the loader requires, and the tree stays about 19 levels deep.
    constexpr int bones = 400000;
    std::string text = R"({"format": 1, "bones": [{"name": "0"})";
    for (int i = 1; i < bones; ++i) text += fmt::format(R"(, {{"name": "{:x}", "parent": "{:x}"}})", i, i / 2);
    // The slot and the animation name the last two bones, so resolving them cannot succeed early
    // in the list. Doubled braces are fmt's escape for one literal brace.
    text += fmt::format(R"(], "slots": [{{"bone": "{:x}"}}], "animations": {{"idle": {{"bones": {{"{:x}": {{"rotate": [{{"time": 0, "value": 1}}]}}}}}}}}}})",
                        bones - 1, bones - 2);
    // Keeps the test meaningful: a text over the input limit could be refused for its size rather
    // than loaded.
    ASSERT_LT(text.size(), InputLimits::maxDocumentBytes);
    write("skeletons/many.json", text);
    std::string error;
    auto data = SkeletonData::load("skeletons/many", error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->bones().size(), std::size_t{bones});
    EXPECT_EQ(data->bones()[bones - 1].parent, (bones - 1) / 2);
    EXPECT_EQ(data->findBone(fmt::format("{:x}", bones - 1)), bones - 1);
    EXPECT_EQ(data->slots()[0].bone, bones - 1);
    EXPECT_EQ(data->findAnimation("idle")->timelines[0].bone, bones - 2);
    // An unknown name gives -1, and a name that looks like a number is still looked up as a name.
    EXPECT_EQ(data->findBone("-1"), -1);
}
