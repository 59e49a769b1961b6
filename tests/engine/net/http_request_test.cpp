// The background GET against a loopback server started by each test.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/net/http_request.h"
#include "support/loopback_server.h"

using engine::HttpRequest;
using engine::HttpSettings;
using testing_support::LoopbackServer;

namespace {

// Fixture that gives each test its own server, since gtest builds a new fixture object per test.
// Requests held in a test body are destroyed before the server member, so none outlives the server
// it talks to.
class HttpRequestTest : public testing::Test {
protected:
    void SetUp() override {
        // Routes are registered before the server starts, and a failed start ends SetUp with a
        // fatal failure, which skips the test body.
        auto& r = server.routes();
        r.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        r.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        r.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // The same page on another host name of this machine: a server sending the caller on.
        r.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            // The port is read when a request arrives, by which time the server has started and
            // has one.
            res.set_redirect("http://localhost:" + std::to_string(server.port()) + "/ok");
        });
        r.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        r.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Five seconds is longer than the limits the tests set on their own timing, so a pass
            // there cannot come from the server simply answering.
            server.stall(5.0);
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(server.start());
    }

    /// Waits (as a routine would, polling once a "frame") until the request is done.
    static double wait(const std::shared_ptr<HttpRequest>& r, double limitSeconds = 10.0) {
        // Returns the seconds spent waiting. Running into the limit only ends the loop, so callers
        // check isDone() afterwards.
        const auto start = std::chrono::steady_clock::now();
        while (!r->isDone()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(limitSeconds)) break;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    LoopbackServer server;
};

TEST_F(HttpRequestTest, StatusErrorAndBodyOfEachAnswer) {
    HttpSettings s;
    // Lies between the short answers and the 5000 bytes of /big, so only that route hits the cap.
    s.bodyCap = 1000;
    struct Case {
        std::string url;
        long status;
        std::string error; // expected prefix; empty: success
        std::string body;
    } cases[] = {
        {server.url("/ok"), 200, "", "hello"},
        {server.url("/moved"), 200, "", "hello"}, // within the host: followed
        {server.url("/away"), 302, "redirect to another host refused (localhost)", ""},
        {server.url("/loop"), 302, "Number of redirects hit maximum amount", ""},
        {server.url("/missing"), 404, "HTTP 404", "not here"},
        {server.url("/broken"), 500, "HTTP 500", "oops"},
        {server.url("/big"), 200, "body larger than 1000 bytes", std::string(1000, 'x')},
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/ok", 0, "", ""},
        {"file:///etc/hostname", 0, "", ""},
        {"ftp://127.0.0.1/x", 0, "", ""},
    };
    for (const Case& c : cases) {
        auto r = HttpRequest::get(c.url, s);
        wait(r);
        ASSERT_TRUE(r->isDone()) << c.url;
        EXPECT_EQ(r->status(), c.status) << c.url;
        // Three outcomes: success with no error, an error with a known beginning, or some error
        // whose wording is left open. The status alone cannot decide, because /big answers 200 and
        // still fails on its size.
        if (c.status == 200 && c.error.empty()) {
            EXPECT_EQ(r->error(), "") << c.url;
        } else if (!c.error.empty()) {
            EXPECT_EQ(r->error().rfind(c.error, 0), 0u) << c.url << ": " << r->error();
        } else {
            EXPECT_FALSE(r->error().empty()) << c.url; // refused, or a scheme that is not fetched
        }
        // A capped answer keeps what fitted: /big yields its first 1000 bytes along with the
        // error.
        EXPECT_EQ(r->body(), c.body) << c.url;
    }
}

TEST_F(HttpRequestTest, AStallingServerIsCutAtTheTimeOutWithoutBlockingTheCaller) {
    HttpSettings s;
    s.timeoutSeconds = 0.5;
    const auto before = std::chrono::steady_clock::now();
    auto r = HttpRequest::get(server.url("/stall"), s);
    const double startCost = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(startCost, 0.2); // get() returns at once
    EXPECT_FALSE(r->isDone());
    const double waited = wait(r);
    ASSERT_TRUE(r->isDone());
    // The clock in wait() starts only after get() has returned, so the lower bound sits a little
    // under the 0.5 second time-out. The upper one stays below the 5 second stall, which shows
    // that the time-out ended the request.
    EXPECT_GE(waited, 0.4);
    EXPECT_LT(waited, 3.0);
    EXPECT_FALSE(r->error().empty());
    EXPECT_EQ(r->body(), "");
}

TEST_F(HttpRequestTest, DroppingARequestInFlightCancelsIt) {
    const auto before = std::chrono::steady_clock::now();
    { auto r = HttpRequest::get(server.url("/stall"), HttpSettings{}); }
    // The inner block drops the only handle at once, and its destruction is part of the measured
    // time. Staying under 3 seconds shows that letting go does not wait out the 5 second stall.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 3.0);
}

// A request made without settings of its own takes its world's (the project's rules in the
// app); a world without them is told so, naming them.
TEST_F(HttpRequestTest, ARequestWithoutSettingsFollowsItsWorlds) {
    // Constructed first so that it is the current world, where get() looks when it is called
    // without settings.
    engine::World world;
    EXPECT_THROW(
        {
            try {
                HttpRequest::get(server.url("/ok"));
            } catch (const std::logic_error& e) {
                EXPECT_NE(std::string(e.what()).find("this world has no engine::HttpSettings"), std::string::npos)
                    << e.what();
                // Thrown on after the message is checked, so that EXPECT_THROW still sees the
                // exception and can verify its type.
                throw;
            }
        },
        std::logic_error);
    // With a cap of 4, "hello" is cut to "hell" and reported as too large.
    world.addService<HttpSettings>()->bodyCap = 4;
    auto r = HttpRequest::get(server.url("/ok"));
    wait(r);
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->error().rfind("body larger than 4 bytes", 0), 0u) << r->error();
    EXPECT_EQ(r->body(), "hell");
}

TEST_F(HttpRequestTest, TraceShowsTheAddressWithoutItsQuery) {
    engine::World world; // the trace belongs to the current world
    world.addService<HttpSettings>();
    std::vector<std::string> lines;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        // Flattens an event to "name key=value ...". Text and integer values are written out; a
        // field of another type would show its key with nothing after the equals sign.
        std::string line(event);
        for (const auto& f : fields) {
            line.append(" ").append(f.key).append("=");
            if (auto* s = std::get_if<std::string_view>(&f.value)) line += std::string(*s);
            if (auto* n = std::get_if<long long>(&f.value)) line += std::to_string(*n);
        }
        lines.push_back(line);
    });
    auto r = HttpRequest::get(server.url("/ok?token=secret#part"));
    wait(r);
    r->isDone();
    // The sink holds a reference to the local lines, so it is removed before the ASSERT below,
    // which can leave the function early.
    engine::Trace::setSink({});
    ASSERT_EQ(lines.size(), 2u);
    // Both the query and the fragment are gone from the traced address, so a token passed in the
    // query does not reach the trace. The 5 bytes are "hello", and the error is empty on success.
    EXPECT_EQ(lines[0], "http.request url=" + server.url("/ok"));
    EXPECT_EQ(lines[1], "http.done url=" + server.url("/ok") + " status=200 bytes=5 error=");
}

} // namespace
