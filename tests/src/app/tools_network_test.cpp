// The connectivity probe against a small HTTP server on the loopback address; nothing here
// reaches beyond this machine.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "src/app/tools.h"
#include "tests/support/loopback_server.h"

using Helpers::Tools;

namespace {

// Pages and probe settings share this constant, so both sides spell the marker alike. It has 36
// characters and follows 21 characters of the page head, so it ends at character 57, inside the 80
// that are read.
constexpr const char* kMarker = "itemtype=\"http://schema.org/WebPage\"";

class ProbeServer : public testing::Test {
protected:
    void SetUp() override {
        const std::string head = std::string("<!doctype html><html ") + kMarker + " lang=\"en\">";
        server_.Get("/home", [head](const httplib::Request&, httplib::Response& res) {
            res.set_content(head + std::string(100000, 'x'), "text/html");
        });
        server_.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!doctype html><html lang=\"en\"><body>hello</body></html>", "text/html");
        });
        // The marker exists, but only after the 80 characters that the probe reads.
        server_.Get("/late", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(90, ' ') + kMarker, "text/html");
        });
        server_.Get("/missing", [head](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(head, "text/html");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/home"); });
        // The same page, but on another host name of this machine.
        server_.Get("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(port_) + "/home");
        });
        server_.Get("/slow", [head](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content(head, "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tools::setProbeTimeout(5.0);
    }
    void TearDown() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
        Tools::setProbe(Tools::defaultProbeUrl, Tools::defaultProbeMarker);
        Tools::setProbeTimeout(Tools::defaultProbeTimeout);
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(ProbeServer, TrueOnlyForASuccessfulPageWithTheMarkerUpFront) {
    struct Case {
        const char* path;
        bool available;
    };
    const Case cases[] = {
        {"/home", true},      // marker within the first 80 characters of a large page
        {"/moved", true},     // a redirect to the page
        {"/elsewhere", false}, // a redirect to another host is not followed
        {"/plain", false},    // 200 without the marker
        {"/late", false},     // the marker past the 80 characters read
        {"/missing", false},  // 404, even though its body carries the marker
        {"/nowhere", false},  // 404 from the server's default handler
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Tools::setProbe(url(c.path), kMarker);
        EXPECT_EQ(Tools::internetNetworkAvailable(), c.available);
    }
}

TEST_F(ProbeServer, ClosedPortAndBadAddressGiveFalse) {
    const int closed = testing_support::LoopbackServer::closedPort();
    Tools::setProbe("http://127.0.0.1:" + std::to_string(closed) + "/home", kMarker);
    EXPECT_FALSE(Tools::internetNetworkAvailable());

    Tools::setProbe("not a url at all", kMarker);
    EXPECT_FALSE(Tools::internetNetworkAvailable());
    Tools::setProbe("file:///etc/hostname", ""); // only HTTP is probed
    EXPECT_FALSE(Tools::internetNetworkAvailable());
}

TEST_F(ProbeServer, TimeOutEndsAStalledRequest) {
    Tools::setProbeTimeout(0.2);
    Tools::setProbe(url("/slow"), kMarker);
    EXPECT_FALSE(Tools::internetNetworkAvailable());
    // The same page now passes, which shows that the time-out caused the refusal above and not the
    // page itself.
    Tools::setProbeTimeout(5.0);
    EXPECT_TRUE(Tools::internetNetworkAvailable());
}

TEST_F(ProbeServer, EveryTimeOutSettingEndsAStalledRequest) {
    // Once, below a millisecond meant no time-out at all, and so did infinity.
    struct Case {
        // Positive values under a millisecond are raised to 0.001 s. Zero, negatives and NaN fall
        // back to the default, and infinity or 1e9 is cut to the maximum.
        double set, used;
    } cases[] = {{0.0004, 0.001}, {1e-12, 0.001}, {0.0, Tools::defaultProbeTimeout}, {-3.0, Tools::defaultProbeTimeout},
                 {NAN, Tools::defaultProbeTimeout}, {INFINITY, Tools::maxProbeTimeout}, {1e9, Tools::maxProbeTimeout}};
    for (const Case& c : cases) {
        Tools::setProbeTimeout(c.set);
        EXPECT_DOUBLE_EQ(Tools::probeTimeout(), c.used) << c.set;
    }
    // The loop checks the stored number; this checks that a request really obeys it. 0.0004
    // becomes 0.001 s, far below the page's 1.5 s.
    Tools::setProbeTimeout(0.0004);
    Tools::setProbe(url("/slow"), kMarker);
    EXPECT_FALSE(Tools::internetNetworkAvailable()) << "ends, and says no";
    Tools::setProbeTimeout(5.0);
}

TEST(ToolsProbeSettings, ByDefaultNoPageIsSetAndNothingIsAsked) {
    EXPECT_EQ(Tools::probeUrl(), "");
    EXPECT_EQ(Tools::probeMarker(), "");
    engine::World world; // the trace belongs to the current world
    int requests = 0;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField>) {
        requests += event == "http.request";
    });
    EXPECT_FALSE(Tools::internetNetworkAvailable());
    engine::Trace::setSink({});
    EXPECT_EQ(requests, 0);
}

} // namespace
