// Languages, spoken names and the privacy-policy viewer through the real binary, headless:
// texts read from scene dumps, choices from the settings file, speech and requests from the
// trace. The policy comes from a loopback server started by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "e2e_support.h"
#include "support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using e2e::Stroke;

// Each check compares what a finished run of the binary left on disk with fixed expected values. A
// test picks a scratch directory, and start() or a direct call runs the game on it; the settings
// file kept there carries the language choice from one run to the next. Where touches are needed,
// an earlier run's scene dump supplies the points, which go into a touch script for the next run,
// so both must use the same screen size and scene options. The policy tests add a local web server
// whose routes play the publisher, and tell the cases apart by the shown text and by the trace
// events for the policy and its requests.
constexpr int W = 960, H = 540;

// With exceptions turned off, a missing or malformed file gives a discarded json value instead of
// a parse error.
nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The dump and trace are held in memory, so the results of one run stay usable after the next run
// in the same directory writes files of the same names.
struct Start {
    e2e::Run run;
    nlohmann::json dump;
    std::vector<nlohmann::json> trace;
};

/// One run of the game screen with the settings file in `dir`; the scene dumped at the last frame.
Start start(const fs::path& dir, const std::string& deviceLanguage, int frames = 30,
            std::vector<std::string> extra = {}) {
    // The frame count is used twice, as the length of the run and as the frame to dump: with 30
    // frames the dump option reads "30:" followed by the path, which is the last frame.
    std::vector<std::string> args = {"--headless", "--scene", "game", "--minigame", "guitar", "--screen", std::to_string(W) + "x" + std::to_string(H),
                                     "--frames", std::to_string(frames), "--settings", (dir / "settings.json").string(),
                                     "--device-language", deviceLanguage,
                                     "--dump-scene", std::to_string(frames) + ":" + (dir / "dump.json").string(),
                                     "--trace", (dir / "trace.jsonl").string()};
    // The caller's options come after the fixed ones; touch scripts, screenshots and the policy
    // options arrive this way.
    args.insert(args.end(), extra.begin(), extra.end());
    Start s;
    s.run = e2e::runTinyband(args);
    s.dump = readJson(dir / "dump.json");
    s.trace = e2e::readTrace(dir / "trace.jsonl");
    return s;
}

// A missing object and an object without text give different placeholders, so a failed comparison
// says which of the two happened.
std::string textOf(const nlohmann::json& dump, const std::string& object) {
    auto o = e2e::findObject(dump, object);
    return o.is_null() ? "<no object>" : o.value("text", "<no text>");
}

// Reads the choice back from the settings file, not from the screen. The result is -1 when the key
// is absent, which is none of the indices used here: 0 for English, 1 for Spanish, 2 for
// Portuguese.
int storedLanguage(const fs::path& dir) { return readJson(dir / "settings.json").value("LENGUAGE", -1); }

// The first three runs share one directory on purpose: what each finds in settings.json is the
// thing under test.
TEST(LanguageE2E, TheFirstStartFollowsTheDeviceAndTheChoiceStaysAfterwards) {
    const fs::path dir = e2e::scratchDir("language-first-start");
    auto first = start(dir, "es");
    ASSERT_EQ(first.run.status, 0) << first.run.output;
    EXPECT_EQ(textOf(first.dump, "GrownUpsHint"), "Toca dos veces");
    EXPECT_EQ(storedLanguage(dir), 1);
    auto changed = e2e::events(first.trace, "language.changed");
    // One event means the language was set a single time during the start, with no passing switch
    // through another language first.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].value("language", -1), 1);
    EXPECT_EQ(changed[0].value("catalogue", ""), "Game/multilanguage-text");

    // The device now says English, but the index 1 stored by the first run wins over it.
    auto second = start(dir, "en");
    ASSERT_EQ(second.run.status, 0) << second.run.output;
    EXPECT_EQ(textOf(second.dump, "GrownUpsHint"), "Toca dos veces");
    EXPECT_EQ(storedLanguage(dir), 1);

    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the next run opens it.
    std::ofstream(dir / "settings.json") << "{\"LENGUAGE\": 2}\n";
    auto third = start(dir, "en");
    ASSERT_EQ(third.run.status, 0) << third.run.output;
    EXPECT_EQ(textOf(third.dump, "GrownUpsHint"), "Toque duas vezes");

    // A directory of its own keeps the stored Portuguese out of this run. A device set to French
    // ends up with English, index 0.
    const fs::path english = e2e::scratchDir("language-english");
    auto other = start(english, "fr");
    EXPECT_EQ(textOf(other.dump, "GrownUpsHint"), "Tap twice");
    EXPECT_EQ(storedLanguage(english), 0);
}

TEST(LanguageE2E, AButtonSaysItsNameOnceAfterPoppingInInTheCurrentLanguage) {
    const fs::path dir = e2e::scratchDir("language-spoken-names");
    // This run has no touches and serves to find the drum button; it lasts 100 frames so that the
    // buttons are at rest when the scene is dumped.
    auto layoutRun = start(dir, "es", 100);
    ASSERT_EQ(layoutRun.run.status, 0) << layoutRun.run.output;
    const glm::vec2 drum = e2e::centreOf(e2e::findObject(layoutRun.dump, "button_instrument_0"));
    // Two taps on the drum, well after the pop-ins; the word is about a second long.
    e2e::writeTouchScript(dir / "touches.json", {W, H},
                          {Stroke{0, 100, std::vector<glm::vec2>(3, drum)}, Stroke{0, 200, std::vector<glm::vec2>(3, drum)}});
    // The taps cover frames 100 to 102 and 200 to 202, so 260 frames leave almost a second for
    // anything the second tap might set off.
    auto run = start(dir, "es", 260, {"--touch-script", (dir / "touches.json").string()});
    ASSERT_EQ(run.run.status, 0) << run.run.output;
    auto said = e2e::events(run.trace, "speech.say");
    ASSERT_EQ(said.size(), 1u); // the second tap finds the name already spent
    EXPECT_EQ(said[0].value("group", ""), "instruments");
    EXPECT_EQ(said[0].value("language", -1), 1);
    EXPECT_TRUE(said[0].value("spoken", false));
    // The spoken word comes from the "Voice" object and the drum sound from "InstrumentSource".
    // Counting them apart shows that the second tap still plays the instrument although the name
    // is spent.
    auto voice = e2e::events(run.trace, "audio.play", "Voice");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0].value("clip", ""), "drum");
    EXPECT_EQ(e2e::events(run.trace, "audio.play", "InstrumentSource").size(), 2u); // the drum itself, twice
}

// Every minigame says its name (or, on an animal, the animal's) at the first touch after it
// opens, in the current language; a second touch finds the name spent. Taps land where the
// object is at their frame (animals walk), read from dumps of a run without touches.
TEST(LanguageE2E, EveryMinigameSaysItsNameAtTheFirstTouchOnly) {
    // One thing to touch and the word expected from it. The group and index identify the word in
    // the speech.say event; the clip name is the same for all three languages.
    struct Case {
        const char* minigame;
        const char* object; // "shape_" takes the first shape of the round
        // The frame of the first touch; the second follows 100 frames later.
        int firstTap;
        const char* group;
        int index;
        const char* word; // the clip's name
    };
    // The runner appears twice because a pad says the game's name and an animal its own. The lamb
    // is touched at frame 300, as it has to walk into view first.
    const Case cases[] = {{"guitar", "string_2", 100, "instruments", 0, "guitar"},
                          {"xylophone", "bar_3", 100, "instruments", 4, "xylophone"},
                          {"runner", "pad_1", 100, "games", 0, "parade"},
                          {"runner", "lamb", 300, "animals", 0, "lamb"},
                          {"puzzle", "shape_", 110, "games", 1, "shapes"}};
    // Maps the device's language code to the index kept in the settings and reported in the trace.
    const std::map<std::string, int> languages = {{"en", 0}, {"es", 1}, {"pt", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minigame) + " " + c.object);
        // A first tap at 100 puts the second at 200 and ends the run at frame 220.
        const int secondTap = c.firstTap + 100, frames = secondTap + 20;
        const fs::path dir = e2e::scratchDir(std::string("spoken-") + c.minigame + "-" + c.object);
        // The fixed seed and shared options make the run with touches unfold like the one without,
        // so points read from the dumps still fit.
        const std::vector<std::string> game = {"--headless", "--scene", "game", "--minigame", c.minigame, "--screen",
                                               std::to_string(W) + "x" + std::to_string(H), "--seed", "1",
                                               "--frames", std::to_string(frames)};
        // Each language gets a settings file of its own, so a choice stored by one run can't
        // decide the language of another.
        auto args = [&](const std::string& language, std::vector<std::string> more) {
            std::vector<std::string> a = game;
            a.insert(a.end(), {"--settings", (dir / (language + "-settings.json")).string(), "--device-language", language});
            a.insert(a.end(), more.begin(), more.end());
            return a;
        };
        // One run gives both dumps, each at the very frame in which a tap will land.
        auto layout = e2e::runTinyband(args("en", {"--dump-scene", std::to_string(c.firstTap) + ":" + (dir / "first.json").string(),
                                                    "--dump-scene", std::to_string(secondTap) + ":" + (dir / "second.json").string()}));
        ASSERT_EQ(layout.status, 0) << layout.output;
        // Returns the name and centre of the first object that can be touched and whose name
        // starts with the case's text, or an empty name when there is none.
        auto at = [&](const fs::path& file) {
            const auto dump = readJson(file);
            for (const auto& o : dump.at("objects")) {
                const std::string name = o.value("name", "");
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. Inactive objects and those without colliders are passed over, since
                // a finger could not hit them.
                if (name.rfind(c.object, 0) == 0 && o.value("active", false) && !o.at("colliders").empty())
                    return std::pair{name, e2e::centreOf(o)};
            }
            // Both returns must have the same type for the lambda's return type to be deduced,
            // hence the explicit std::string.
            return std::pair{std::string(), glm::vec2(0)};
        };
        const auto [touched, first] = at(dir / "first.json");
        const auto [again, second] = at(dir / "second.json");
        ASSERT_FALSE(touched.empty());
        // Both taps must hit the same object. With the prefix "shape_" the second dump could
        // otherwise offer a different shape, and the test would no longer show that a name is
        // spent.
        ASSERT_EQ(again, touched);
        // The points don't depend on the language, so one script serves all three runs.
        e2e::writeTouchScript(dir / "touches.json", {W, H},
                              {Stroke{0, c.firstTap, std::vector<glm::vec2>(3, first)},
                               Stroke{0, secondTap, std::vector<glm::vec2>(3, second)}});
        for (const auto& [code, language] : languages) {
            SCOPED_TRACE(code);
            // The run that made the dumps used the English settings file. Removing it makes each
            // run a first start again; removing a file that isn't there is no error.
            fs::remove(dir / (code + "-settings.json"));
            // A device never gives Portuguese on a first start; a grown-up's stored choice does.
            if (language == 2) std::ofstream(dir / (code + "-settings.json")) << "{\"LENGUAGE\": 2}\n";
            auto run = e2e::runTinyband(args(code, {"--touch-script", (dir / "touches.json").string(), "--trace",
                                                     (dir / (code + "-trace.jsonl")).string()}));
            ASSERT_EQ(run.status, 0) << run.output;
            const auto trace = e2e::readTrace(dir / (code + "-trace.jsonl"));
            auto said = e2e::events(trace, "speech.say");
            ASSERT_EQ(said.size(), 1u) << "the second touch finds the name already spent";
            // The word starts in the frame the finger lands, not when it lifts three frames later.
            EXPECT_EQ(said[0].value("frame", -1), c.firstTap);
            EXPECT_EQ(said[0].value("group", ""), c.group);
            EXPECT_EQ(said[0].value("index", -1), c.index);
            EXPECT_EQ(said[0].value("language", -1), language);
            auto voice = e2e::events(trace, "audio.play", "Voice");
            EXPECT_TRUE(said[0].value("spoken", false));
            ASSERT_EQ(voice.size(), 1u);
            EXPECT_EQ(voice[0].value("clip", ""), c.word);
        }
    }
}

// GoogleTest builds a new fixture for each test, so every test has its own server and may stop it
// without disturbing the others.
class PolicyE2E : public testing::Test {
protected:
    void SetUp() override {
        // Binary mode keeps the bytes as they are on disk, because the size is later compared with
        // the byte count the binary reports for its download.
        std::ifstream in(fs::path(TB_SOURCE_DIR) / "assets/privacy-policy.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        policy = ss.str();
        // A fatal failure here keeps the test body from running with nothing to serve.
        ASSERT_FALSE(policy.empty());
        server.routes().Get("/assets/privacy-policy.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(policy, "text/plain; charset=utf-8");
        });
        // The page begins with the marker that withProbe() passes on, which is how the probe
        // recognises the publisher's page.
        server.routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!doctype html><title>publisher</title>", "text/html");
        });
        // Servers that send the toy on to another host (another name of this machine).
        auto elsewhere = [this](const std::string& path) {
            // The path is captured by copy because the handler runs long after the string passed
            // to the outer lambda is gone.
            return [this, path](const httplib::Request&, httplib::Response& res) {
                // The port is asked for when a request comes in, since the routes are set up
                // before the server starts.
                res.set_redirect("http://localhost:" + std::to_string(server.port()) + path);
            };
        };
        // A policy host ending in "/moved" leads to this address, because the binary appends
        // "/assets/privacy-policy.txt" to the host it is given.
        server.routes().Get("/moved/assets/privacy-policy.txt", elsewhere("/theirs.txt"));
        server.routes().Get("/probe-moved", elsewhere("/"));
        // The target of the redirect really answers. If the binary followed it, this text would
        // show up in place of "Error".
        server.routes().Get("/theirs.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Someone else's text", "text/plain");
        });
        ASSERT_TRUE(server.start());
    }

    /// The probe of the publisher's home page, as a deployment with its own probe page sets it.
    std::vector<std::string> withProbe(const std::string& host, const std::string& probe = {}) {
        // An empty probe argument stands for the server's own home page.
        return {"--policy-host", host, "--probe-url", probe.empty() ? server.url("/") : probe, "--probe-marker",
                "<!doctype html>"};
    }

    /// Runs with the grown-ups' corner opened through its gate and a tap on its privacy-policy
    /// button, then the further strokes (their frames counted from that tap); the scene is
    /// dumped at the end. `network`: the policy host and probe options of the run.
    Start openPolicy(const std::string& name, const std::vector<std::string>& network, std::vector<Stroke> more = {}) {
        // Works in steps, each using what the one before found: the taps that open the corner, a
        // run up to the open panel to locate the policy button, then the full run with the tap on
        // it. All of them share this directory, so touches.json is rewritten before each run.
        const fs::path dir = e2e::scratchDir(name);
        const std::vector<std::string> game = {"--headless", "--scene", "game", "--screen",
                                               std::to_string(W) + "x" + std::to_string(H), "--settings",
                                               (dir / "settings.json").string(), "--device-language", "en"};
        const auto corner = e2e::openGrownUpsCorner(dir, game, {W, H}, 0);
        EXPECT_TRUE(corner.error.empty()) << corner.error;
        e2e::writeTouchScript(dir / "touches.json", {W, H}, corner.taps);
        // Stops at the frame in which the panel is open, so that the dump holds the button's place
        // on the screen.
        auto opened = start(dir, "en", corner.panelFrame, {"--touch-script", (dir / "touches.json").string()});
        EXPECT_TRUE(e2e::findObject(opened.dump, "GrownUpsPanel").value("active", false));
        auto taps = corner.taps;
        // A single point makes a touch of one frame, two frames after the panel was seen open.
        taps.push_back({0, corner.panelFrame + 2, {e2e::uiCentreOf(e2e::findObject(opened.dump, "PolicyButton"))}});
        for (Stroke& s : more) {
            // Moves a stroke from the caller's count to the run's: one given as frame 100 starts
            // at panelFrame + 102.
            s.startFrame += corner.panelFrame + 2;
            taps.push_back(s);
        }
        e2e::writeTouchScript(dir / "touches.json", {W, H}, taps);
        // Leaves 298 frames after the button's tap for the probe, the download and any further
        // strokes.
        const int frames = corner.panelFrame + 300;
        std::vector<std::string> args = {"--touch-script", (dir / "touches.json").string(), "--screenshot",
                                         std::to_string(frames) + ":" + (dir / "policy.png").string()};
        // The network options reach just this last run, the one in which the policy is opened.
        args.insert(args.end(), network.begin(), network.end());
        return start(dir, "en", frames, args);
    }

    /// The one "policy.shown" of a run.
    static nlohmann::json shown(const Start& run) {
        // Anything but exactly one event gives a null value. Calling value() on null throws, so a
        // missing or repeated event fails the test instead of passing unnoticed.
        auto all = e2e::events(run.trace, "policy.shown");
        return all.size() == 1 ? all[0] : nlohmann::json();
    }
    // First words of the viewer's text when the shipped copy is shown; the tests compare them as a
    // prefix, since the policy itself follows.
    static constexpr const char* kShippedHeading = "The copy that came with the toy";
    // Must be changed together with the version in assets/privacy-policy.txt. Fetched and shipped
    // text carry the same version here, so the "source" field is what tells them apart.
    static constexpr const char* kVersion = "Version 2, 3 January 2027";

    testing_support::LoopbackServer server;
    // The file's exact bytes: what the server sends, and the reference for the download's size and
    // for the scrolled text.
    std::string policy;
};

TEST_F(PolicyE2E, TheCornersPolicyButtonShowsThePolicyFetchedFromThePublishersServer) {
    auto run = openPolicy("policy-shown", withProbe(server.url()));
    ASSERT_EQ(run.run.status, 0) << run.run.output;
    EXPECT_EQ(shown(run).value("source", ""), "fetched");
    EXPECT_EQ(shown(run).value("version", ""), kVersion);
    EXPECT_TRUE(e2e::findObject(run.dump, "PolicyPanel").value("active", false));
    // The fallback is true here and false in the line above, so a missing "active" field fails
    // either check.
    EXPECT_FALSE(e2e::findObject(run.dump, "NoNetworkPanel").value("active", true));
    EXPECT_EQ(textOf(run.dump, "PolicyText").rfind("Tinyband privacy policy", 0), 0u) << textOf(run.dump, "PolicyText");
    EXPECT_EQ(textOf(run.dump, "PolicyTitle"), "Privacy policy");
    auto done = e2e::events(run.trace, "http.done");
    ASSERT_EQ(done.size(), 2u) << "the probe, then the policy";
    EXPECT_EQ(done[0].value("url", ""), server.url("/"));
    EXPECT_EQ(done[1].value("url", ""), server.url("/assets/privacy-policy.txt"));
    EXPECT_EQ(done[1].value("status", 0), 200);
    EXPECT_EQ(done[1].value("bytes", 0), static_cast<int>(policy.size()));

    // A finger dragged up across the text brings later lines into view.
    const auto box = e2e::findObject(run.dump, "PolicyText").at("uiRect");
    // The rectangle is x, y, width, height with y growing upwards. The drag runs along the middle
    // from 20% to 80% of the height: for a box 100 high, from 20 to 80 above its lower edge.
    const glm::vec2 lo{box[0].get<float>() + box[2].get<float>() / 2, box[1].get<float>() + box[3].get<float>() * 0.2f};
    const glm::vec2 hi{lo.x, box[1].get<float>() + box[3].get<float>() * 0.8f};
    // A new run is needed because the first one has already ended. The drag starts 100 frames
    // after the tap on the button, to give the text time to arrive.
    auto dragged = openPolicy("policy-dragged", withProbe(server.url()), {Stroke{1, 100, e2e::line(lo, hi, 30)}});
    ASSERT_EQ(dragged.run.status, 0) << dragged.run.output;
    // From here on this name means the text and hides the fixture's helper function.
    const std::string shown = textOf(dragged.dump, "PolicyText");
    EXPECT_NE(shown.rfind("Tinyband privacy policy", 0), 0u) << shown;
    // The first 20 bytes must occur somewhere in the served file, which shows that the lines now
    // on top are policy text. The comparison is by bytes, so a character cut in half at the end
    // does no harm.
    EXPECT_NE(policy.find(shown.substr(0, 20)), std::string::npos) << shown;
}

TEST_F(PolicyE2E, AServerThatRefusesShowsErrorAndNoServerAtAllShowsTheCopyThatCameWithTheToy) {
    // The probe still reaches the running server, so the toy takes itself to be online. Only the
    // policy's own address fails, and that gives "Error" instead of the shipped copy.
    auto refused = openPolicy("policy-refused", withProbe("http://127.0.0.1:" +
                                                          std::to_string(testing_support::LoopbackServer::closedPort())));
    ASSERT_EQ(refused.run.status, 0) << refused.run.output;
    EXPECT_TRUE(e2e::findObject(refused.dump, "PolicyPanel").value("active", false));
    EXPECT_EQ(textOf(refused.dump, "PolicyText"), "Error");

    server.stop(); // the probe fails too now
    auto offline = openPolicy("policy-offline", withProbe(server.url()));
    ASSERT_EQ(offline.run.status, 0) << offline.run.output;
    EXPECT_TRUE(e2e::findObject(offline.dump, "PolicyPanel").value("active", false));
    EXPECT_FALSE(e2e::findObject(offline.dump, "NoNetworkPanel").value("active", true));
    EXPECT_EQ(textOf(offline.dump, "PolicyText").rfind(kShippedHeading, 0), 0u) << textOf(offline.dump, "PolicyText");
    EXPECT_EQ(shown(offline).value("source", ""), "shipped");
    EXPECT_EQ(shown(offline).value("error", ""), "offline");
    // A failed probe ends the matter: the requests may hold the probe's address and nothing else.
    for (const auto& request : e2e::events(offline.trace, "http.request"))
        EXPECT_EQ(request.value("url", ""), server.url("/")) << "only the probe, no policy request";
}

TEST_F(PolicyE2E, TheToyAsItShipsShowsItsOwnCopyAndContactsNoOne) {
    // No policy host in the project settings and none given: the grown-up reads the policy
    // that came with the toy, under a line naming it and its version.
    auto run = openPolicy("policy-shipped", {});
    ASSERT_EQ(run.run.status, 0) << run.run.output;
    EXPECT_TRUE(e2e::findObject(run.dump, "PolicyPanel").value("active", false));
    EXPECT_FALSE(e2e::findObject(run.dump, "NoNetworkPanel").value("active", true));
    const std::string text = textOf(run.dump, "PolicyText");
    EXPECT_EQ(text.rfind(kShippedHeading, 0), 0u) << text;
    EXPECT_NE(text.find("Version 2"), std::string::npos) << text;
    EXPECT_EQ(shown(run).value("source", ""), "shipped");
    EXPECT_EQ(shown(run).value("version", ""), kVersion);
    // The same copy is shown as when offline; the error text is what separates a missing host from
    // a missing network.
    EXPECT_EQ(shown(run).value("error", ""), "no policy host");
    // With no host there is not even a probe.
    EXPECT_TRUE(e2e::events(run.trace, "http.request").empty());
}

TEST_F(PolicyE2E, WithOnlyAPolicyHostTheProbeAsksThatHostAndNoOneElse) {
    // Without a probe address the policy's own address is probed, so the same address is expected
    // twice.
    auto run = openPolicy("policy-host-only", {"--policy-host", server.url()});
    ASSERT_EQ(run.run.status, 0) << run.run.output;
    EXPECT_EQ(textOf(run.dump, "PolicyText").rfind("Tinyband privacy policy", 0), 0u) << textOf(run.dump, "PolicyText");
    EXPECT_EQ(shown(run).value("source", ""), "fetched");
    auto requests = e2e::events(run.trace, "http.request");
    ASSERT_EQ(requests.size(), 2u) << "the probe, then the policy";
    for (const auto& request : requests) EXPECT_EQ(request.value("url", ""), server.url("/assets/privacy-policy.txt"));
}

TEST_F(PolicyE2E, AServerThatSendsTheToyToAnotherHostIsNotFollowed) {
    // The policy's address sends the toy on: "Error", like any failed fetch.
    auto policy = openPolicy("policy-redirected", withProbe(server.url("/moved")));
    ASSERT_EQ(policy.run.status, 0) << policy.run.output;
    EXPECT_EQ(textOf(policy.dump, "PolicyText"), "Error");
    auto done = e2e::events(policy.trace, "http.done");
    // The refused redirect still ends as a finished request with an error, and there is no third
    // one to the other host.
    ASSERT_EQ(done.size(), 2u);
    // The server is the same machine, but the host name differs from the one asked for, and the
    // name is what counts.
    EXPECT_EQ(done[1].value("error", ""), "redirect to another host refused (localhost)");

    // The probe's page sends it on: the probe fails, and the toy's own copy shows.
    auto probe = openPolicy("policy-probe-redirected", withProbe(server.url(), server.url("/probe-moved")));
    ASSERT_EQ(probe.run.status, 0) << probe.run.output;
    // The policy host given here would serve the text, so the shipped copy can only come from the
    // probe's redirect being refused.
    EXPECT_EQ(textOf(probe.dump, "PolicyText").rfind(kShippedHeading, 0), 0u) << textOf(probe.dump, "PolicyText");
    EXPECT_EQ(shown(probe).value("error", ""), "offline");
}

} // namespace
