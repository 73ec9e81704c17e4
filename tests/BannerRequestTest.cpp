// The banner list request at the end of start-up, against a server the test
// starts on 127.0.0.1. Whatever the server does, the menu loads.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/SceneIds.h"
#include "startup/StartupController.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "game/BuildSettings.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"
#include "game/Version.h"

namespace {

// Runs the real start-up scene against a local HTTP server and checks which banners end up in the
// game record. A test registers a handler, starts the server and puts its address in the build
// settings' serverHost before it loads the scene, then steps frames until the menu is the current
// scene. The handler fills body and userAgent under the mutex, and names() turns the stored list
// into strings that compare easily. The last test feeds the reply parser directly, with no server.
class BannerRequest : public ::testing::Test {
protected:
    void SetUp() override {
        scenes::registerScenes();
        platform::HttpSettings s = game::BuildSettings::get().httpSettings();
        // One second, so a request that gets no answer ends well inside the four seconds or more
        // that reachMenu() waits.
        s.connectTimeoutMs = 1000;
        s.totalTimeoutMs = 1000;
        platform::installNetwork(s);
    }
    // The build settings outlive the fixture, so the host must be cleared or the next test would
    // inherit this server's address.
    void TearDown() override { game::BuildSettings::get().serverHost.clear(); }

    // Records the request, then lets `handler` write the reply. The route is added before start(),
    // and the port is read only after it.
    void serve(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        server->Post("/Velmora/php/getstatistic.php", [this, handler](const httplib::Request& q, httplib::Response& r) {
            {
                // Held only while the strings are copied, so a handler that blocks does not keep
                // the mutex from the test.
                std::lock_guard<std::mutex> lock(mutex);
                body = q.body;
                userAgent = q.get_header_value("User-Agent");
            }
            handler(q, r);
        });
        server.start();
        game::BuildSettings::get().serverHost = "http://127.0.0.1:" + std::to_string(server.port());
    }
    // Runs the start-up scene until the menu loads, with real time for the network.
    bool reachMenu() {
        h.engine().loadSceneNow(game::scene::kStartup);
        // Each turn sleeps at least 1 ms, so 4000 turns give the network four seconds or more
        // before the test gives up.
        for (int i = 0; i < 4000; ++i) {
            if (h.engine().sceneIndex() == game::scene::kMenu) return true;
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& b : GameRecord::get().house.banners) out.push_back(b.name + "|" + b.pic + "|" + b.link);
        return out;
    }

    support::Harness h;
    support::LoopbackServer server;
    std::mutex mutex;
    std::string body, userAgent;
};

TEST_F(BannerRequest, PostsTheFiveFieldsInOrderAndKeepsTheRepliesOrder) {
    platform::Engine::get().app.localeLanguage = "ru";
    platform::Engine::get().app.localeCountry = "";
    serve(
        [](auto&, auto& r) { r.set_content("one^http://a/1.jpg^http://a;two^http://b/2.png^http://b", "text/plain"); });
    ASSERT_TRUE(reachMenu());
    EXPECT_EQ(names(), (std::vector<std::string>{"one|http://a/1.jpg|http://a", "two|http://b/2.png|http://b"}));
    std::lock_guard<std::mutex> lock(mutex);
    // The empty country still leaves its dash, "ru-", and the space after "v" travels as %20.
    EXPECT_EQ(body, "select=statistic&codeep=" + game::BuildSettings::get().identificationCode +
                        "&mylang=ru-&ver=v%20" + std::string(game::kVersion) + "&res=540x960");
    EXPECT_EQ(userAgent, game::kUserAgent);
}

TEST_F(BannerRequest, ErrorsEmptyRepliesAndCutEntriesStillOpenTheMenu) {
    struct Case {
        const char* name;
        int status;
        const char* reply;
        std::vector<std::string> banners;
    };
    // The 404 carries a well-formed entry and must still yield no banner, so the status counts and
    // not just the body. A closing ";" adds no empty banner. "a^b" has two fields and is dropped
    // without harming the entry after it, while "c^d^e^extra" keeps its first three.
    std::vector<Case> cases = {
        {"404", 404, "x^y^z", {}},
        {"500", 500, "", {}},
        {"empty", 200, "", {}},
        {"one entry", 200, "solo^http://p/s.jpg^http://l", {"solo|http://p/s.jpg|http://l"}},
        {"closing ;", 200, "a^b^c;", {"a|b|c"}},
        {"short entry", 200, "a^b;c^d^e^extra", {"c|d|e"}},
    };
    // Every case gets its own harness and server. SetUp() is called again by hand because the test
    // framework runs it once per test, not once per case.
    for (auto& c : cases) {
        support::Harness fresh;
        SetUp();
        support::LoopbackServer s;
        s->Post("/Velmora/php/getstatistic.php",
                [&](const httplib::Request&, httplib::Response& r) {
                    r.status = c.status;
                    r.set_content(c.reply, "text/plain");
                });
        s.start();
        game::BuildSettings::get().serverHost = "http://127.0.0.1:" + std::to_string(s.port());
        fresh.engine().loadSceneNow(game::scene::kStartup);
        bool menu = false;
        for (int i = 0; i < 4000 && !menu; ++i) {
            fresh.step();
            menu = fresh.engine().sceneIndex() == game::scene::kMenu;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(menu) << c.name;
        EXPECT_EQ(names(), c.banners) << c.name;
    }
}

TEST_F(BannerRequest, ARefusedConnectionOrAServerThatNeverAnswersStillOpensTheMenu) {
    // Nothing listens on a port we bound and released.
    int port;
    {
        support::LoopbackServer s;
        s.start();
        port = s.port();
    }
    game::BuildSettings::get().serverHost = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(reachMenu());
    EXPECT_TRUE(GameRecord::get().house.banners.empty());

    support::Harness fresh;
    SetUp();
    std::timed_mutex gate;
    // Locked before the server starts, so the handler waits up to 3 s while the client gives up
    // after 1 s. The handler's wait is bounded, so it ends even if an assertion leaves the test
    // before the unlock below.
    gate.lock();
    server->Post("/Velmora/php/getstatistic.php", [&](auto&, auto& r) {
        // Hangs past the client's time-out, then lets go so the server can stop.
        if (gate.try_lock_for(std::chrono::seconds(3))) gate.unlock();
        r.set_content("late^x^y", "text/plain");
    });
    server.start();
    game::BuildSettings::get().serverHost = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_TRUE(reachMenu());
    EXPECT_TRUE(GameRecord::get().house.banners.empty());
    // "imeout" matches both "Timeout" and "timeout".
    EXPECT_TRUE(platform::log::contains("imeout") || platform::log::contains("timed out"));
    gate.unlock();
}

TEST(BannerReply, ParsesEntriesInOrderAndSkipsCutOnes) {
    support::Harness h;
    // Four pieces, two banners: "b" loses its fourth field, the empty piece between ";;" is
    // skipped, and "c^3" lacks a link.
    parseBannerReply("a^1^x;b^2^y^ignored;;c^3");
    auto& list = GameRecord::get().house.banners;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[1].link, "y");
}

}  // namespace
