/*
 * Feeds JSON text to parseProjectSettings() and checks both outcomes: a settings object holding
 * the values, or a false result with a message in the error string. The scene files that the
 * settings name have to exist, so each test first makes a TempAssets, which sets the resource
 * roots, and writes them there. The refusals are a table of text and message pairs run through one
 * loop, so a further rule needs just one more row.
 */
#include <gtest/gtest.h>

#include "engine/scenefile/project_settings.h"
#include "test_types.h"

using namespace engine;
using namespace scenefile_test;

namespace {

TEST(ProjectSettingsTest, ReadsEverySetting) {
    TempAssets assets;
    // An empty JSON object will do: the settings must parse although neither file holds a format
    // or objects. It is the file's presence that counts here.
    assets.write("scenes/game.json", "{}");
    assets.write("scenes/demo.json", "{}");
    std::string error;
    auto s = parseProjectSettings(R"({"format": 1,
        "scenes": [{"name": "game", "path": "scenes/game.json"}, {"name": "demo", "path": "scenes/demo.json"}],
        "sortingLayers": ["Background", "Default", "Front"], "tags": ["Key"], "layers": ["Default", "", "UI"],
        "designScreen": [1280, 720], "audio": {"periodFrames": 128, "streamLongerThan": 12.5},
        "network": {"timeoutSeconds": 2.5, "bodyCapBytes": 4096, "policyHost": "https://example.test",
                    "probeUrl": "http://127.0.0.1:9/", "probeMarker": "<html"}})",
                                  "project.json", error);
    // Stops the test on a refusal, since every check below dereferences the result.
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->scenes.size(), 2u);
    EXPECT_EQ(s->scenes[1].name, "demo");
    EXPECT_EQ(s->scenes[1].path, "scenes/demo.json");
    EXPECT_EQ(s->sortingLayers, (std::vector<std::string>{"Background", "Default", "Front"}));
    EXPECT_EQ(s->tags, (std::vector<std::string>{"Key"}));
    // The empty name in the middle counts as an entry, so "UI" keeps position 2 instead of sliding
    // down to 1.
    EXPECT_EQ(s->layers.size(), 3u);
    EXPECT_EQ(s->designWidth, 1280);
    EXPECT_EQ(s->designHeight, 720);
    EXPECT_EQ(s->audioPeriodFrames, 128);
    EXPECT_DOUBLE_EQ(s->audioStreamLongerThan, 12.5);
    EXPECT_DOUBLE_EQ(s->httpTimeoutSeconds, 2.5);
    EXPECT_EQ(s->httpBodyCapBytes, 4096u);
    EXPECT_EQ(s->policyHost, "https://example.test");
    EXPECT_EQ(s->probeUrl, "http://127.0.0.1:9/");
    EXPECT_EQ(s->probeMarker, "<html");
}

TEST(ProjectSettingsTest, BadFilesAreRefusedWithAMessage) {
    TempAssets assets;
    // Rows that name this file get past the check for a missing scene and fail for their own
    // reason. scenes/gone.json is left unwritten for the first row.
    assets.write("scenes/game.json", "{}");
    // Each pair holds a settings text and the start of the message it must give. The message says
    // where the trouble is: by list index for a repeated name or an unknown key, by scene name for
    // a bad path, and by dotted key for a bad value, as in audio.streamLongerThan.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"format": 1, "scenes": [{"name": "game", "path": "scenes/gone.json"}]})",
         R"(project.json: scene "game": no scene file "scenes/gone.json")"},
        {R"({"format": 1, "scenes": []})", R"(project.json: expects a non-empty array "scenes")"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}, {"name": "g", "path": "scenes/game.json"}]})",
         R"(project.json: scenes[1]: scene name "g" is used twice)"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "/etc/passwd"}]})",
         R"(project.json: scene "g": "/etc/passwd" is not a resource path (relative, no ".."))"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "designScreen": [0, 5]})",
         R"(project.json: designScreen: expects an integer in 1..16384)"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "audio": {"period": 2}})",
         R"(project.json: audio: unknown key "period")"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "sortingLayers": "Default"})",
         R"(project.json: sortingLayers: expects an array of names)"},
        {R"({"format": 1, "scenes": [)", "project.json: not valid JSON: "},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "tagz": []})",
         R"(project.json: unknown key "tagz")"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json", "kind": 2}]})",
         R"(project.json: scenes[0]: unknown key "kind")"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "audio": {"periods": 3}})",
         R"(project.json: audio: unknown key "periods")"}, // the device's buffer is its driver's
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "audio": {"streamLongerThan": -1}})",
         R"(project.json: audio.streamLongerThan: expects a number of seconds from 0 to 86400)"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "network": {"policyHost": "file:///etc"}})",
         R"(project.json: network.policyHost: expects an http:// or https:// address)"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "network": {"timeoutSeconds": 0}})",
         R"(project.json: network.timeoutSeconds: expects a number of seconds above 0)"},
        {R"({"format": 1, "scenes": [{"name": "g", "path": "scenes/game.json"}], "network": {"bodyCap": 1}})",
         R"(project.json: network: unknown key "bodyCap")"},
    };
    for (auto& [text, message] : cases) {
        // A new string for each row, so that a message left by an earlier row can't satisfy a
        // later one.
        std::string error;
        EXPECT_FALSE(parseProjectSettings(text, "project.json", error));
        // Compares just the beginning, because the row with broken JSON ends at "not valid JSON: "
        // and leaves the detail after it open. Extra text at the end of the other messages goes
        // unnoticed too.
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
}

} // namespace
