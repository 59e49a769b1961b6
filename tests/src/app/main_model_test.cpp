// The app model: the start-up of the process-wide services, and the privacy-policy viewer
// against a loopback server started by each test (nothing leaves this machine).
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/data/settings.h"
#include "engine/input/device_language.h"
#include "engine/input/input_system.h"
#include "engine/net/http_request.h"
#include "engine/text/label.h"
#include "engine/text/plain_text.h"
#include "src/app/main_model.h"
#include "src/app/policy_scroll.h"
#include "src/app/tools.h"
#include "src/input/touch_handler_extended.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"
#include "support/loopback_server.h"

using Helpers::Tools;
using testing_support::LoopbackServer;

namespace {

// The probe page has to contain this text to count as a working connection; a page that answers
// without it is treated as offline.
constexpr const char* kMarker = "tinyband-probe-marker";
constexpr const char* kPolicy = "Tinyband privacy policy\nWe keep three numbers on this device.";

/// A world on the real assets, with a private settings file, the HTTP rules of a world
/// assembled without project settings and the device in English.
class AppWorld {
public:
    // The resource roots are shared by the whole process, so the old ones are kept here and put
    // back by the destructor.
    AppWorld() : roots_(engine::Resources::roots()) {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a string of
        // its own that can be written to.
        std::string pattern = (std::filesystem::temp_directory_path() / "tb-app-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        engine::Resources::setRoots({TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR});
        // Fixes the language, so that the texts and sounds checked below do not depend on the
        // machine running the tests.
        world.addSystem<engine::InputSystem>()->setDeviceLanguageOverride(engine::DeviceLanguage::english);
        world.addService<engine::Settings>(dir_ / "settings.json");
        http = world.addService<engine::HttpSettings>();
    }
    ~AppWorld() {
        engine::Resources::setRoots(roots_);
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    int objectsNamed(const std::string& name) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of objects with this name.
        for (engine::GameObject* o : world.objects()) n += o->name() == name;
        return n;
    }
    engine::World world;
    engine::HttpSettings* http = nullptr;

private:
    std::vector<std::filesystem::path> roots_;
    std::filesystem::path dir_;
};

TEST(MainModelTest, TheFirstAppModelStartsEveryServiceOnceAndALaterOneChangesNothing) {
    AppWorld w;
    engine::GameObject* scene = w.world.createObject("MainModel");
    auto* first = scene->addComponent<MainModel>();
    // Checked before any step: the model registers itself and starts its services while the
    // component is being added.
    EXPECT_EQ(MainModel::instance.get(), first);
    ASSERT_TRUE(Model::MultilanguageManager::instance);
    EXPECT_TRUE(Model::MultilanguageSounds::instance);
    EXPECT_TRUE(Model::MultilanguageStrings::instance);
    EXPECT_TRUE(TouchHandlerExtended::instance);
    EXPECT_EQ(Model::MultilanguageStrings::instance->getText("numbers", 3), "three");
    EXPECT_GT(Model::MultilanguageSounds::instance->loadedClips(), 20);

    auto* second = w.world.createObject("Another")->addComponent<MainModel>();
    w.world.step(1.0 / 60);
    EXPECT_EQ(MainModel::instance.get(), first);
    // The later model is neither registered nor removed; it simply lives on beside the first.
    EXPECT_TRUE(second->alive());

    // The scene with the first model goes; a model in the next scene takes over and the
    // services, which survived, are not made again.
    w.world.destroy(scene);
    w.world.destroy(&second->gameObject());
    w.world.step(1.0 / 60);
    // The second model was destroyed along with the first, so nobody holds the instance and the
    // next model can take it.
    EXPECT_FALSE(MainModel::instance);
    auto* third = w.world.createObject("Next scene")->addComponent<MainModel>();
    EXPECT_EQ(MainModel::instance.get(), third);
    // The count would be 2 if the third model had made the services again.
    EXPECT_EQ(w.objectsNamed("[MultilanguageText]"), 1);
    EXPECT_EQ(w.objectsNamed("[TouchHandler]"), 1);
}

class PolicyViewerTest : public testing::Test {
protected:
    // Routes and logger are all in place before the server starts, and the server before its
    // address is handed to the probe.
    void SetUp() override {
        auto& r = server.routes();
        r.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("<html data-x=\"") + kMarker + "\">", "text/html");
        });
        // Registers a handler under the prefix plus the policy path. A test picks its case by
        // using the prefix as the policy host, and the viewer adds the rest of the path.
        auto policy = [&](const std::string& host, httplib::Server::Handler h) {
            r.Get(host + MainModel::POLICY_PATH, std::move(h));
        };
        policy("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPolicy, "text/plain"); });
        policy("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        policy("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("Internal error", "text/plain");
        });
        policy("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Much longer than the time-outs of 0.5 and 0.6 seconds set by the tests that use this
            // route.
            server.stall(5.0);
            res.set_content("too late", "text/plain");
        });
        policy("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'a'), "text/plain");
        });
        policy("/hostile", [](const httplib::Request&, httplib::Response& res) {
            // The literal is split after \x07 because b, a and d are hexadecimal digits and would
            // otherwise be read as part of the escape.
            res.set_content("<color=#FF0000>red</color> <b>x</b>\x01\x07" "bad\xff\xfe ok\r\nline2\x1b[31m\t.", "text/html");
        });
        // Takes the request and never answers (until the server stops).
        r.Get("/silent", [this](const httplib::Request&, httplib::Response&) {
            // Set on a server thread and read by the test's loop, hence atomic.
            silentAsked = true;
            // Held for as long as a probe may wait at most, so the server does not answer first.
            server.stall(Tools::maxProbeTimeout);
        });
        r.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            // The logger runs on the server's threads while the test reads the list, so both sides
            // take this lock.
            std::lock_guard lock(askedMutex);
            asked.push_back(req.path);
        });
        ASSERT_TRUE(server.start());
        // Probe address, marker and time-out are static settings that outlive the test; TearDown
        // puts the defaults back.
        Tools::setProbe(server.url("/probe"), kMarker);
        Tools::setProbeTimeout(2.0);

        model = w.world.createObject("MainModel")->addComponent<MainModel>();
        policyPanel = w.world.createObject("PolicyPanel");
        engine::GameObject* text = w.world.createObject("PolicyText", &policyPanel->transform());
        label = text->addComponent<engine::Label>();
        label->text = "scene text";
        noNetworkPanel = w.world.createObject("NoNetworkPanel");
        // Both panels start hidden, since runUntilShown takes the first visible one as the end of
        // the wait.
        policyPanel->setActive(false);
        noNetworkPanel->setActive(false);
        model->privatePolicy = label;
        model->privatePolicyModal = policyPanel;
        model->noNetworkModal = noNetworkPanel;
    }
    void TearDown() override {
        MainModel::setPolicyHost(std::nullopt);
        Tools::setProbe(Tools::defaultProbeUrl, Tools::defaultProbeMarker);
        Tools::setProbeTimeout(Tools::defaultProbeTimeout);
    }

    /// Steps frames (sleeping a little between them, as a display would) until a panel
    /// shows or the time runs out; returns the longest single frame in seconds.
    double runUntilShown(double limitSeconds = 8.0) {
        // Only the step itself is timed, not the sleep after it, so the result shows whether the
        // viewer blocked a frame. When the limit passes without a panel it returns normally, and
        // the caller's checks on the panels report the failure.
        double longest = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!policyPanel->activeSelf() && !noNetworkPanel->activeSelf() &&
               std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limitSeconds)) {
            const auto before = std::chrono::steady_clock::now();
            w.world.step(1.0 / 60);
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return longest;
    }

    AppWorld w;
    std::atomic<bool> silentAsked{false};
    std::mutex askedMutex;
    std::vector<std::string> asked; // every path the server was asked for, in order
    // Declared after the flag, the mutex and the list that its handlers use: members are destroyed
    // in reverse order, so the server goes first.
    LoopbackServer server;
    MainModel* model = nullptr;
    engine::GameObject* policyPanel = nullptr;
    engine::GameObject* noNetworkPanel = nullptr;
    engine::Label* label = nullptr;
};

TEST_F(PolicyViewerTest, ThePolicyPanelShowsTheBodyOrErrorForEveryFailure) {
    // Lies between the short policy text, which must pass, and the 4096 bytes of the big route,
    // which must not.
    w.http->bodyCap = 1024;
    w.http->timeoutSeconds = 0.5;
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    struct Case {
        std::string host;
        std::string shown;
    } cases[] = {
        {server.url("/ok"), kPolicy},
        {server.url("/ok/"), kPolicy},
        {server.url("/missing"), "Error"},
        {server.url("/broken"), "Error"},
        {server.url("/big"), "Error"},   // over the body cap
        {server.url("/stall"), "Error"}, // past the time-out
        {refused, "Error"},
    };
    for (const Case& c : cases) {
        // Hiding the panel and restoring the label makes each case prove its own result; otherwise
        // the wait would end at once on the previous case's panel.
        policyPanel->setActive(false);
        label->text = "scene text";
        MainModel::setPolicyHost(c.host);
        model->openPrivatePolicy();
        const double longestFrame = runUntilShown();
        EXPECT_TRUE(policyPanel->activeSelf()) << c.host;
        // The probe succeeds in each of these cases, so a failed request shows as an error in the
        // policy panel and not as a missing connection.
        EXPECT_FALSE(noNetworkPanel->activeSelf()) << c.host;
        EXPECT_EQ(label->text, c.shown) << c.host;
        EXPECT_FALSE(label->richText);
        // Neither the probe nor the request holds a frame up.
        EXPECT_LT(longestFrame, 0.4) << c.host;
    }
}

TEST_F(PolicyViewerTest, AProbeThatIsNeverAnsweredHoldsNoFrameUp) {
    // The longest time-out allowed, so that the probe ends because the server stops and not by
    // itself.
    Tools::setProbeTimeout(Tools::maxProbeTimeout);
    Tools::setProbe(server.url("/silent"), kMarker);
    MainModel::setPolicyHost(server.url("/ok"));
    model->openPrivatePolicy();
    // The server holds the probe; the frames go on meanwhile, the viewer still waiting.
    int frames = 0;
    // Goes on until the server has the probe and at least 30 frames have run. The upper bound only
    // ends the loop if the probe never arrives, which the next assertion then reports.
    while ((!silentAsked || frames < 30) && frames < 1000000) {
        w.world.step(1.0 / 60);
        ++frames;
        std::this_thread::yield();
    }
    ASSERT_TRUE(silentAsked);
    EXPECT_FALSE(policyPanel->activeSelf());
    EXPECT_FALSE(noNetworkPanel->activeSelf()) << "the frames waited for the probe";
    // Closing the server ends the held request, and the viewer takes the same path as without a
    // connection.
    server.stop(); // the probe fails now
    runUntilShown();
    EXPECT_TRUE(policyPanel->activeSelf()) << "offline: the copy that came with the toy";
}

TEST_F(PolicyViewerTest, MarkupControlCharactersAndBrokenUtf8FromTheServerAreShownAsPlainText) {
    MainModel::setPolicyHost(server.url("/hostile"));
    model->openPrivatePolicy();
    runUntilShown();
    ASSERT_TRUE(policyPanel->activeSelf());
    // Tags stay as literal characters. The bytes 01 and 07 and the escape character vanish,
    // leaving the harmless-looking [31m as text; each invalid byte becomes one U+FFFD, the CR LF
    // pair becomes a single line feed and the tab four spaces.
    EXPECT_EQ(label->text, "<color=#FF0000>red</color> <b>x</b>bad\xEF\xBF\xBD\xEF\xBF\xBD ok\nline2[31m    .");
    EXPECT_FALSE(label->richText);
    struct Case {
        std::string body, shown;
    } cases[] = {
        {"a\rb\r\nc\n", "a\nb\nc\n"},
        {"caf\xC3\xA9 \xE2\x80\xAE" "desrever", "caf\xC3\xA9 desrever"}, // a bidirectional override is dropped
        {"\xC3", "\xEF\xBF\xBD"},                                           // a cut sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                           // an overlong form
        {std::string("a\0b", 3), "ab"},
    };
    // A lone CR also becomes a line feed, and the two bytes of the overlong form are replaced one
    // by one. The string with a NUL is built with its length, since it would otherwise end after
    // the first letter.
    for (const Case& c : cases) EXPECT_EQ(engine::plainText(c.body), c.shown);
}

TEST_F(PolicyViewerTest, OfflineOrWithoutAHostTheCopyThatCameWithTheToyShows) {
    // Stops just before the version number, so the check below does not have to follow each new
    // edition of the text.
    const std::string heading = "The copy that came with the toy \u00B7 Version ";
    struct Case {
        const char* what;
        std::string host;
        std::string probe;
    } cases[] = {
        {"probe refused", server.url("/ok"), "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/"},
        {"probe without the marker", server.url("/ok"), server.url("/ok") + MainModel::POLICY_PATH},
        {"no policy host", "", server.url("/probe")},
    };
    for (const Case& c : cases) {
        policyPanel->setActive(false);
        MainModel::setPolicyHost(c.host);
        // The second case probes the policy page itself: it answers properly but lacks the marker,
        // so it counts as offline.
        Tools::setProbe(c.probe, kMarker);
        model->openPrivatePolicy();
        runUntilShown();
        EXPECT_TRUE(policyPanel->activeSelf()) << c.what;
        EXPECT_FALSE(noNetworkPanel->activeSelf()) << c.what;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(label->text.rfind(heading, 0), 0u) << c.what << ": " << label->text;
        // The heading mentions the version in mid-line, so versionOf passes over it and finds the
        // line in the body, right below the title.
        EXPECT_NE(label->text.find("\n\nTinyband privacy policy\n" + MainModel::versionOf(label->text) + "\n"),
                  std::string::npos)
            << c.what << ": the heading names the version the text states";
    }

    // Without the shipped copy there is nothing to show: the no-connection panel says so.
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR});
    policyPanel->setActive(false);
    MainModel::setPolicyHost("");
    model->openPrivatePolicy();
    runUntilShown();
    EXPECT_TRUE(noNetworkPanel->activeSelf());
    EXPECT_FALSE(policyPanel->activeSelf());
}

TEST_F(PolicyViewerTest, WithoutAProbePageTheProbeAsksThePolicyHostItself) {
    Tools::setProbe("", "");
    MainModel::setPolicyHost(server.url("/ok"));
    model->openPrivatePolicy();
    runUntilShown();
    EXPECT_EQ(label->text, kPolicy);
    std::lock_guard lock(askedMutex);
    const std::string policy = std::string("/ok") + MainModel::POLICY_PATH;
    // The same path twice: once to find out whether the host answers, once for the text to show.
    EXPECT_EQ(asked, (std::vector<std::string>{policy, policy})) << "the probe, then the policy: nothing else";
}

TEST(MainModelVersion, TheVersionIsTheLineThatStartsWithVersion) {
    struct Case {
        const char* text;
        const char* version;
    } cases[] = {
        {"Title\nVersion 2, 3 January 2027\nBody", "Version 2, 3 January 2027"},
        {"Version 7   \nBody\nVersion 8", "Version 7"},
        {"Title\nOur version 3\nVersions differ", ""},
        {"", ""},
    };
    // The first matching line wins and loses its trailing spaces. "Our version 3" does not begin
    // with the word and "Versions differ" continues it, so neither counts.
    for (const Case& c : cases) EXPECT_EQ(MainModel::versionOf(c.text), c.version) << c.text;
}

TEST_F(PolicyViewerTest, TwoOpensRunTwoRequestsAndTheLastToFinishIsShown) {
    w.http->timeoutSeconds = 0.6;
    MainModel::setPolicyHost(server.url("/stall"));
    model->openPrivatePolicy();
    // Changing the host does not redirect the request already under way: each open keeps the
    // address it was started with.
    MainModel::setPolicyHost(server.url("/ok"));
    model->openPrivatePolicy();
    runUntilShown();
    EXPECT_EQ(label->text, kPolicy); // the quick one first
    // The policy panel is already visible, so runUntilShown would return at once; this loop
    // watches the label instead.
    const auto start = std::chrono::steady_clock::now();
    while (label->text != "Error" && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        w.world.step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_EQ(label->text, "Error"); // then the stalled one, cut at the time-out
}

TEST_F(PolicyViewerTest, ALongPolicyScrollsAScreenfulAtATime) {
    auto* scroll = label->gameObject().addComponent<PolicyScroll>();
    // The window is 3 rows of at most 10 characters. Each "line N" fits one row, and the final
    // word of 23 characters breaks into rows of 10, 10 and 3, which makes 23 rows in all.
    scroll->visibleLines = 3;
    scroll->charactersPerLine = 10;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\n";
    scroll->setText(text + "a-very-long-word-indeed");
    EXPECT_EQ(label->text, "line 0\nline 1\nline 2");
    // Row 19 comes to the top, followed by the first two pieces of the long word.
    scroll->scrollBy(19);
    EXPECT_EQ(label->text, "line 19\na-very-lon\ng-word-ind");
    // The last allowed top row is 23 - 3 = 20, so the window stays full instead of running into
    // empty rows.
    scroll->scrollBy(100); // never past the end
    EXPECT_EQ(label->text, "a-very-lon\ng-word-ind\need");
    scroll->scrollToTop();
    EXPECT_EQ(scroll->firstLine(), 0);
}

} // namespace
