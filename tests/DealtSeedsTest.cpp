// Seeds dealt by the world rating, as the game asks for them, keeps them and
// plays them: the menu asks when none is kept, a new game takes the next one
// (its seed, its token, a Random game's level types), a game with none kept
// is an offline one that is never sent, and the world top window's "Today"
// shows the day's table and starts a game on the day's seed. A loopback
// server plays the rating server's seeds and top routes here, so every
// answer is one the test chose; WorldRatingTest plays against the real one.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "game/BuildSettings.h"
#include "game/DealtSeeds.h"
#include "game/GameRecord.h"
#include "game/RatingQueueFile.h"
#include "game/RatingWire.h"
#include "game/Replay.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "game/SeededLevelTypes.h"
#include "game/WorldRating.h"
#include "menu/MenuController.h"
#include "menu/MenuZones.h"
#include "menu/TopListRow.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Random.h"
#include "platform/UiEvents.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "platform/Worker.h"
#include "scenes/Scenes.h"
#include "support/GameReset.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"
#include "support/GameProcess.h"
#include "support/RatingServerProcess.h"
#include "table/screens/WorldSend.h"

namespace {

using platform::GameObject;

std::string textOf(GameObject* o) {
    auto t = o ? o->get<platform::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// Lines in the form of the kept seeds' file: keptLines(1, 2) gives "101 tok-1\n102 tok-2\n". The
// numbers and tokens must match those FakeRating deals, since the tests compare the whole file
// with this text.
std::string keptLines(int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i) out += std::to_string(100 + i) + " tok-" + std::to_string(i) + "\n";
    return out;
}

// The rating server's seeds and top routes, as the test says.
struct FakeRating {
    // The handlers capture this, so the object must stay where it was built; the mutex and the
    // atomic below already rule out copying and moving it.
    support::LoopbackServer server;
    // Guards seedAsks and topDays: httplib answers on its own threads while the test's thread
    // counts the asks.
    std::mutex lock;
    std::vector<std::string> seedAsks;  // the bodies of POST /rating/v1/seeds
    std::vector<std::string> topDays;   // the day= of each GET /rating/v1/top ("" for none)
    // Atomic because the games route counts without taking the lock.
    std::atomic<int> games{0};
    // Any value but 200 turns the seeds route into an error answer. Set it before boot(), so that
    // the first ask already meets it.
    int seedsStatus = 200;
    std::string day = dealtSeeds::todayUtc();

    FakeRating() {
        // Three answers from one route: an error when seedsStatus says so, the day's single seed
        // when the body has "daily":true, and otherwise the same five seeds at every ask.
        server->Post("/rating/v1/seeds", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> g(lock);
            // Noted before the status is looked at, so a refused ask counts too: the offline test
            // needs to see that the menu did ask.
            seedAsks.push_back(req.body);
            res.status = seedsStatus;
            if (seedsStatus != 200) {
                res.set_content("{\"error\":\"no\"}", "application/json");
            } else if (req.body.find("\"daily\":true") != std::string::npos) {
                // The key with its quotes and colon is 13 characters long, so this takes the one
                // digit after it. Difficulty 1 gives the seed 771 and the token "daily-1", which
                // the daily test expects in the replay.
                const std::string d = req.body.substr(req.body.find("\"difficulty\":") + 13, 1);
                res.set_content("{\"seeds\":[{\"seed\":\"77" + d + "\",\"token\":\"daily-" + d + "\"}],\"day\":\"" + day +
                                    "\"}",
                                "application/json");
            } else {
                res.set_content("{\"seeds\":[" + [] {
                    std::string s;
                    // Seeds 100 to 104 with tokens tok-0 to tok-4, the same pairs as keptLines(0,
                    // 5); the comma goes before each item but the first.
                    for (int i = 0; i < 5; ++i)
                        s += std::string(i ? "," : "") + "{\"seed\":\"" + std::to_string(100 + i) + "\",\"token\":\"tok-" +
                             std::to_string(i) + "\"}";
                    return s;
                }() + "]}", "application/json");
            }
        });
        server->Get("/rating/v1/top", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> g(lock);
            // A request without day= is noted as "", which is how the tests recognise the all-time
            // table.
            const std::string d = req.has_param("day") ? req.get_param_value("day") : "";
            topDays.push_back(d);
            rating::TopList list;
            // The tables differ in length, two rows for all time and three for a day, so the row
            // count alone tells which one the window shows.
            if (d.empty())
                list.entries = {{1, "Anna", 4200, "2027-01-01T10:00:00Z"}, {2, "Борис", 3100, "2027-01-01T11:00:00Z"}};
            else
                list.entries = {{1, "Дарья", 2500, d + "T08:00:00Z"}, {2, "Daily Dan", 1900, d + "T09:00:00Z"},
                                {3, "Eve", 800, d + "T09:30:00Z"}};
            list.askedForPlayer = true;
            res.set_content(rating::writeTop(list), "application/json");
        });
        server->Post("/rating/v1/games", [this](const httplib::Request&, httplib::Response& res) {
            // Counts each game that arrives, so a zero at the end of the offline test means that
            // none was sent.
            ++games;
            res.status = 201;
            res.set_content("{\"score\":1,\"rank\":1}", "application/json");
        });
        // Started last, when the routes are in place, so no request can come in before its handler
        // exists.
        server.start();
    }
    std::string url() { return server.url(""); }
    std::size_t asks() {
        std::lock_guard<std::mutex> g(lock);
        return seedAsks.size();
    }
};

class DealtSeeds : public ::testing::Test {
protected:
    // The fixed random seed makes runs repeatable, and the reset drops what an earlier test in the
    // same process left in the game's global state.
    void SetUp() override {
        platform::random::seed(7);
        support::resetGameState();
        scenes::registerScenes();
    }
    // The host setting and the world rating are shared by the whole process. A test's FakeRating
    // is a local that is already gone here, so the next test must not inherit its address.
    void TearDown() override {
        game::BuildSettings::get().ratingHost.clear();
        worldRating::reset();
    }
    // The start of the game as far as the rating goes: the network and the host are in place
    // before worldRating::start() runs. Calling it again after resetGameState() plays a restart,
    // possibly with another host.
    void boot(const std::string& host) {
        platform::HttpSettings s;
        s.connectTimeoutMs = 3000;
        s.totalTimeoutMs = 3000;
        platform::installNetwork(s);
        game::BuildSettings::get().ratingHost = host;
        worldRating::start();
    }
    // The game gives the server real time to answer while a request runs.
    template <class Pred>
    bool runPaced(Pred pred, float maxSeconds) {
        // The limit is counted in steps, sixty to the second: maxSeconds 10 allows 600 steps,
        // however long they take on the clock. The predicate runs before each step, so it may also
        // collect what is on screen only for a while.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (pred()) return true;
            h.step();
            // Sleeps only while a request is pending, so whole games still run at full speed.
            // Without it the steps could be used up before the server's thread has answered.
            if (platform::network().pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more look, so that a condition met by the very last step still counts.
        return pred();
    }
    // The settings line starts with the difficulty, then the language: openMenu(1, 2) writes
    // "2&1&False...". It must be written before the startup scene loads. A failed ASSERT in here
    // leaves only this helper, and the test goes on after the call.
    void openMenu(int lang, int difficulty = 0) {
        h.writeFile("vardata_v3.svd",
                    std::to_string(difficulty) + "&" + std::to_string(lang) + "&False&False&0&0&False&0&0&0\n");
        h.engine().loadSceneNow(game::scene::kStartup);
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu; }, 10));
        h.run(1.5f);
    }
    // Looked up at each call, since a scene change replaces the object. Call it only while the
    // menu is the current scene: a missing "mainMenu" is not checked for.
    MenuController* menu() { return h.scene().find("mainMenu")->get<MenuController>(); }
    // Runs on after the tap so that the window's change is over before the next tap or check. As
    // in openMenu(), a failed ASSERT ends the helper and not the test.
    void tapAndSettle(const char* name) {
        ASSERT_TRUE(h.tap(name)) << name;
        h.run(1.2f);
    }
    // The worker is finished first, so a write still waiting there is in the file when it is read.
    // A file that does not exist reads as "".
    std::string seedsFile() {
        platform::worker::finish();
        return platform::files::exists(h.file(dealtSeeds::kFileName)) ? h.readFile(dealtSeeds::kFileName) : "";
    }

    // One harness for the whole test: its data folder outlives resetGameState(), which is what
    // lets a test restart the game over the files it left.
    support::Harness h;
};

TEST_F(DealtSeeds, TheMenuAsksWhenNoneIsKeptAndANewGameTakesTheNext) {
    FakeRating fake;
    boot(fake.url());
    openMenu(0);
    ASSERT_TRUE(runPaced([] { return dealtSeeds::kept().size() == dealtSeeds::kMaxKept; }, 10));
    // Three seconds more after the five have come, so that a needless second ask would have time
    // to show up in the count below.
    h.run(3);
    EXPECT_EQ(fake.asks(), 1u) << "five kept: nothing more is asked";
    // The whole body is compared: an ordinary ask carries the install id and neither "daily" nor a
    // difficulty.
    EXPECT_EQ(fake.seedAsks[0], "{\"installId\":\"" + worldRating::installId() + "\"}");
    EXPECT_EQ(seedsFile(), keptLines(0, 5));

    // A Random game: the first kept seed, its token, and the seed's level types.
    tapAndSettle("NewGame");
    ASSERT_TRUE(h.tap("Login"));
    ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable; }, 5));
    h.step(2);
    ASSERT_TRUE(replayRecorder::recording());
    const auto& r = replayRecorder::current();
    EXPECT_EQ(r.seed, 100u);
    EXPECT_EQ(r.token, "tok-0");
    EXPECT_FALSE(r.daily);
    const auto types = seededLevelTypes::of(100);
    // The types are indexed by level and element 0 is left out: the half-open range from 1 to 8
    // gives seven values, for levels 1 to 7.
    EXPECT_EQ(r.levelTypes, std::vector<int>(types.begin() + 1, types.begin() + 8));
    // Seed 100 has left the file as soon as the game is under way, and 101 to 104 stay in their
    // order.
    EXPECT_EQ(seedsFile(), keptLines(1, 4)) << "a seed is played once";
    EXPECT_EQ(fake.asks(), 1u) << "the table asks for nothing";
}

// The kept seeds' file is the game's own, but whatever it holds, only whole
// "SEED TOKEN" lines are played, at most five, and kept seeds are not asked for again.
TEST_F(DealtSeeds, AKeptFileKeepsOnlyWholeLinesAndSparesTheAsk) {
    // One character over the longest token that is kept; substr(1) below gives the 200 characters
    // that just pass.
    const std::string longToken(201, 'a');
    struct Case {
        const char* what;
        std::string file;
        std::vector<rating::DealtSeed> kept;
    };
    // Each case stands for one rule of reading. 18446744073709551615 is the largest 64-bit number
    // and is kept, one more is refused, and so are a sign, a leading zero, a letter or a leading
    // space. A "\r" at the line's end does no harm. The binary case gives its length, 7, because
    // the text starts with a zero byte that would otherwise end it.
    const Case cases[] = {
        {"two good lines", "5 ab\r\n18446744073709551615 x.Y_z-9\n", {{5, "ab"}, {18446744073709551615ull, "x.Y_z-9"}}},
        {"bad seeds", "-5 a\n18446744073709551616 a\n05 a\nx a\n 7 a\n7 ok\n", {{7, "ok"}}},
        {"bad tokens", "1 \n2 a b\n3 a/b\n4 " + longToken + "\n5\n6 " + longToken.substr(1) + "\n",
         {{6, longToken.substr(1)}}},
        {"more than five", keptLines(0, 7), {{100, "tok-0"}, {101, "tok-1"}, {102, "tok-2"}, {103, "tok-3"}, {104, "tok-4"}}},
        {"binary", std::string("\0\xff\n9 t\n", 7), {{9, "t"}}},
    };
    // Each round is a start of its own with a new server, so its count begins at zero. The file
    // has to be written after the reset and before boot().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRating fake;
        support::resetGameState();
        h.writeFile(dealtSeeds::kFileName, c.file);
        boot(fake.url());
        EXPECT_EQ(dealtSeeds::kept(), c.kept);
        openMenu(0);
        h.run(2);
        // One kept seed is enough to hold the ask back: three of the cases keep just one.
        EXPECT_EQ(fake.asks(), 0u) << "seeds are kept: none is asked for";
    }
}

// No seed kept and no server: the game plays as ever, goes to the local top
// list, says on its end screen that it is not for the world TOP, and is
// never sent.
class OfflineGame : public DealtSeeds, public ::testing::WithParamInterface<int> {};

TEST_P(OfflineGame, WithNoSeedKeptTheGameIsPlayedOfflineAndNeverSent) {
    const int lang = GetParam();
    FakeRating fake;
    // With every ask refused no seed is ever kept, and that is what makes the game an offline one.
    fake.seedsStatus = 503;
    boot(fake.url());
    h.writeFile("vardata_v3.svd", "2&" + std::to_string(lang) + "&False&False&0&0&False&0&0&0\n");
    // Installed before the startup scene loads, so the built-in player takes the game from the
    // menu through to the end screen and back.
    app::installAutoplay();
    h.engine().loadSceneNow(game::scene::kStartup);
    std::string warning;
    // Starts as true, so that the EXPECT_FALSE below can pass only on a value read at the end
    // screen.
    bool offered = true;
    bool back = runPaced([&] {
        // The text and the offer are read while the end screen is up, because the run stops later,
        // in the menu, where that label is gone.
        if (auto w = h.scene().find("gameOverObjWarning"); w && w->activeInHierarchy()) {
            warning = textOf(w);
            offered = worldSend::offered();
        }
        // The menu alone would not do as the end: the run passes through it before the game as
        // well. A warning already seen shows that a game has ended in between.
        return !warning.empty() && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(back) << "games " << app::autoplayStats().gamesStarted;
    EXPECT_GE(fake.asks(), 1u) << "the menu asked";
    EXPECT_EQ(warning, lang ? "Сыграно без сети: не для мирового ТОП" : "Played offline: not for the world TOP");
    EXPECT_FALSE(offered);
    EXPECT_EQ(worldRating::waiting(), 0u);
    // Lets waiting file work end first; otherwise a queue file written late would slip past the
    // check that there is none.
    platform::worker::finish();
    EXPECT_FALSE(platform::files::exists(h.file(ratingQueueFile::kFileName))) << h.readFile(ratingQueueFile::kFileName);
    EXPECT_EQ(fake.games.load(), 0);
    EXPECT_FALSE(platform::log::contains("rating: ranked"));
}

// The names replace the bare indices in the test's name: parameter 0 runs as English and 1 as
// Russian.
INSTANTIATE_TEST_SUITE_P(Languages, OfflineGame, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Russian" : "English"; });

// "Today" beside the all-time list: the day's table of the player's
// difficulty, the rule, and a game on the day's seed.
TEST_F(DealtSeeds, TheTodayTableShowsTheDaysGamesAndPlaysTheDaysSeedInBothLanguages) {
    struct Case {
        int lang;
        const char *today, *title, *rule, *play, *allTime;
    };
    const Case cases[] = {
        {0, "Today", "Today's TOP", "Only your first game of the day counts", "Play today's table", "All time"},
        {1, "Сегодня", "ТОП дня", "Засчитывается только первая игра за день", "Сыграть стол дня", "За всё время"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        support::resetGameState();
        FakeRating fake;
        // Five seeds are kept beforehand, so the menu has no reason to ask for ordinary ones and
        // the last ask the server notes is the one for the day's seed.
        h.writeFile(dealtSeeds::kFileName, keptLines(0, 5));
        boot(fake.url());
        openMenu(c.lang, 1);
        tapAndSettle("TOPRating");
        tapAndSettle("FBrating");
        ASSERT_TRUE(runPaced([] { return worldRating::top().state == worldRating::Top::Loaded; }, 10));
        h.step();
        // Fetched anew at each call, since the list's rows change with the table on show.
        auto rows = [&] { return h.scene().find("worldScrollList")->children(); };
        EXPECT_EQ(rows().size(), 2u);
        EXPECT_EQ(textOf(h.scene().find("worldAllTime")), c.allTime);
        EXPECT_EQ(textOf(h.scene().find("worldToday")), c.today);
        EXPECT_FALSE(h.scene().find("worldPlayToday")->activeSelf()) << "all time: no daily button";

        tapAndSettle("worldToday");
        // Today needs two answers, the day's table and the day's seed, and they may come in either
        // order, so both are waited for.
        ASSERT_TRUE(runPaced([] {
            return worldRating::top().state == worldRating::Top::Loaded && dealtSeeds::daily().state == dealtSeeds::Daily::Ready;
        }, 10));
        h.step();
        EXPECT_EQ(fake.topDays.back(), dealtSeeds::todayUtc()) << "the day's table is asked for by today's UTC date";
        // The difficulty is the 1 that openMenu() wrote into the settings, and the fake server
        // builds its seed from the same digit.
        EXPECT_EQ(fake.seedAsks.back(),
                  "{\"installId\":\"" + worldRating::installId() + "\",\"daily\":true,\"difficulty\":1}");
        EXPECT_EQ(textOf(h.scene().find("worldTitle")), c.title);
        ASSERT_EQ(rows().size(), 3u);
        EXPECT_EQ(textOf(rows()[0]->findChild("worldName")), "Дарья");
        EXPECT_EQ(textOf(rows()[1]->findChild("worldName")), "Daily Dan");
        auto rule = h.scene().find("worldTodayRule");
        EXPECT_EQ(textOf(rule), c.rule);
        EXPECT_TRUE(platform::view::visible(*rule));
        auto play = h.scene().find("worldPlayToday");
        EXPECT_EQ(textOf(play), c.play);
        EXPECT_TRUE(platform::view::visible(*play));
        EXPECT_TRUE(play->get<platform::Button>()->interactable) << "the day's seed is in";
        EXPECT_NE(h.scene().find("worldToday")->get<platform::Image>()->picture,
                  h.scene().find("worldAllTime")->get<platform::Image>()->picture)
            << "the table on show is marked";
        EXPECT_EQ(menu()->numZone, menuZone::kWorldRating);

        // Back to all time, then Today again: the day's seed is not asked twice.
        tapAndSettle("worldAllTime");
        ASSERT_TRUE(runPaced([] { return worldRating::top().state == worldRating::Top::Loaded; }, 10));
        // An empty day is the all-time request: going back asks the server for that table again.
        EXPECT_EQ(fake.topDays.back(), "");
        EXPECT_FALSE(h.scene().find("worldTodayRule")->activeSelf());
        tapAndSettle("worldToday");
        ASSERT_TRUE(runPaced([] { return worldRating::top().state == worldRating::Top::Loaded; }, 10));
        const auto asked = fake.asks();

        tapAndSettle("worldPlayToday");
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable; }, 5));
        h.step(2);
        const auto& r = replayRecorder::current();
        // "77" and the difficulty 1, as the fake server dealt it; an ordinary game would have
        // taken the kept seed 100 here.
        EXPECT_EQ(r.seed, 771u);
        EXPECT_EQ(r.token, "daily-1");
        EXPECT_TRUE(r.daily);
        EXPECT_EQ(r.difficulty, 1);
        EXPECT_EQ(r.bonusType, 3) << "the day's table is a Random game: its levels are the seed's";
        // A daily game takes nothing from the kept seeds, unlike an ordinary new game, which uses
        // up the first line.
        EXPECT_EQ(seedsFile(), keptLines(0, 5)) << "the kept seeds stay for the next games";
        EXPECT_EQ(fake.asks(), asked);
    }
}

// The same against the real rating server on a free loopback port.
class DealtSeedsOnTheServer : public DealtSeeds {
protected:
    // The server is stopped before its folder is removed, so it is not still writing there. The
    // error code keeps remove_all from throwing, so a failed clean-up does not fail the test.
    void TearDown() override {
        DealtSeeds::TearDown();
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(serverDir, ec);
    }
    static std::string tempDir() {
        // A writable array and not a pointer to a literal: mkdtemp puts the folder's real name in
        // place of the X's. The return copies it into a string before the array goes.
        char tmpl[] = "/tmp/dealt-seeds-XXXXXX";
        return mkdtemp(tmpl);
    }
    // Only starts things off: the caller has to step the game with runPaced(). Difficulty 2 here
    // is the one that top(2) reads afterwards.
    void autoplayHard(int lang = 0) {
        h.writeFile("vardata_v3.svd", "2&" + std::to_string(lang) + "&False&False&0&0&False&0&0&0\n");
        app::installAutoplay();
        h.engine().loadSceneNow(game::scene::kStartup);
    }
    // Asks the server directly, past the game, so the check does not rest on what the game
    // believes. No answer or a status other than 200 gives nullopt. The extra text is appended as
    // it is and needs its own "&", as in "&day=...".
    std::optional<rating::TopList> top(int difficulty, const std::string& extra = "") {
        httplib::Client c("127.0.0.1", server.port());
        auto res = c.Get("/rating/v1/top?difficulty=" + std::to_string(difficulty) + extra);
        if (!res || res->status != 200) return std::nullopt;
        return rating::readTop(res->body);
    }

    // Must stay above server: members are built in the order they are declared, and the server is
    // given this folder.
    std::string serverDir = tempDir();
    support::RatingServerProcess server{serverDir};
};

TEST_F(DealtSeedsOnTheServer, ASeedTheServerDealtIsPlayedByTheGameAndRanked) {
    ASSERT_TRUE(server.start());
    boot(server.url());
    autoplayHard();
    std::vector<rating::DealtSeed> dealt;
    bool ranked = runPaced([&] {
        // Copied once, when the five are first complete, because the game then takes the first of
        // them and the kept list no longer shows it.
        if (dealt.empty() && dealtSeeds::kept().size() == dealtSeeds::kMaxKept) dealt = dealtSeeds::kept();
        return platform::log::contains("rating: ranked") && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(ranked) << server.log();
    ASSERT_EQ(dealt.size(), dealtSeeds::kMaxKept) << "the menu was dealt five before the first game";
    auto played = replay::read(replayRecorder::finished());
    ASSERT_TRUE(played.replay) << played.error;
    EXPECT_EQ(played.replay->seed, dealt[0].seed);
    EXPECT_EQ(played.replay->token, dealt[0].token);
    auto list = top(2);
    ASSERT_TRUE(list);
    // The server's folder is new for each test, so the one entry can only be the game just played.
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].score, played.replay->score);
}

// Seeds kept while the server answered are played while it does not: the
// game waits in the data folder, its end screen says it will be sent, and
// the next start of the real binary sends it and it is ranked.
TEST_F(DealtSeedsOnTheServer, OfflinePlayWithKeptSeedsIsSentAtTheNextStart) {
    ASSERT_TRUE(server.start());
    boot(server.url());
    openMenu(0);
    ASSERT_TRUE(runPaced([] { return dealtSeeds::kept().size() == dealtSeeds::kMaxKept; }, 20));
    const auto dealt = dealtSeeds::kept();
    // The seeds must be in the file before the reset, since the restart below has only the data
    // folder to read them from.
    platform::worker::finish();

    support::resetGameState();
    // The same game with a host where nothing listens: connections fail, while the seeds kept
    // earlier are still there to play.
    boot("http://127.0.0.1:" + std::to_string(support::closedPort()));
    ASSERT_EQ(dealtSeeds::kept(), dealt) << "kept in the data folder";
    autoplayHard();
    std::string said;
    bool queued = runPaced([&] {
        // The built-in player may lose or win, and each end screen has its own line. The text is
        // noted while it shows and is checked only after the return to the menu.
        for (const char* busy : {"gameOverObjBusyText", "winnerBusyText"})
            if (auto t = h.scene().find(busy); t && t->activeInHierarchy()) said = textOf(t);
        return worldRating::waiting() == 1 && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(queued);
    EXPECT_EQ(said, "No connection: the result will be sent later");
    platform::worker::finish();
    const std::string waitingFile = h.readFile(ratingQueueFile::kFileName);
    // The first line of the queue file is the waiting game's replay. Its token must be that of the
    // first kept seed, the proof that the offline game was played on a dealt one.
    auto waiting = replay::read(waitingFile.substr(0, waitingFile.find('\n')));
    ASSERT_TRUE(waiting.replay) << waiting.error;
    EXPECT_EQ(waiting.replay->token, dealt[0].token);

    support::Spawn next;
    // A process of its own on the same data folder, so the waiting game can reach it only through
    // the file. It is given the live server's address and quits by itself after 4 seconds.
    next.args = {"--headless", "--data-dir", h.dataDir(), "--rating-host", server.url(), "--quit-after", "4"};
    next.outputFile = serverDir + "/game.log";
    pid_t pid = support::spawnGame(next);
    ASSERT_GT(pid, 0);
    auto exit = support::waitGame(pid);
    EXPECT_TRUE(exit.exited && exit.code == 0) << support::readWhole(next.outputFile);
    EXPECT_EQ(support::readWhole(h.file(ratingQueueFile::kFileName)), "") << support::readWhole(next.outputFile);
    // Exactly once: the game must be neither left waiting nor sent a second time.
    EXPECT_EQ(support::occurrences(support::readWhole(next.outputFile), "rating: ranked"), 1)
        << support::readWhole(next.outputFile) << server.log();
    auto list = top(2);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].score, waiting.replay->score);
}

// Today's table from the window: the day's seed, a game on it sent by the
// game, and the day's table holding it, read in both languages.
TEST_F(DealtSeedsOnTheServer, ADailyGameStartedFromTheWindowIsRankedInTodaysTable) {
    ASSERT_TRUE(server.start());
    const int kHard = 2;
    // The order matters: the English round finds the day's table empty and plays the game, and the
    // Russian round finds that game on the same server, which runs through both.
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        support::resetGameState();
        // Without the built-in player of the game before: the frame's hooks afresh.
        h.engine().afterInput.clear();
        platform::ui::install();
        boot(server.url());
        openMenu(lang, kHard);
        tapAndSettle("TOPRating");
        tapAndSettle("FBrating");
        tapAndSettle("worldToday");
        // On a timeout the message gives both states, the menu's zone and the server's log, which
        // tells a tap that missed from an answer that never came.
        ASSERT_TRUE(runPaced([] {
            return worldRating::top().state == worldRating::Top::Loaded && dealtSeeds::daily().state == dealtSeeds::Daily::Ready;
        }, 20)) << "top " << static_cast<int>(worldRating::top().state) << " daily "
                  << static_cast<int>(dealtSeeds::daily().state) << " zone " << menu()->numZone << "\n"
                  << server.log();
        h.step();
        EXPECT_EQ(dealtSeeds::daily().day, dealtSeeds::todayUtc());
        auto rows = h.scene().find("worldScrollList")->children();
        if (lang == 0) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(textOf(h.scene().find("worldStatus")), "No results yet: be the first!");
            ASSERT_TRUE(h.scene().find("worldPlayToday")->get<platform::Button>()->interactable);
            ASSERT_TRUE(h.tap("worldPlayToday"));
            // Installed only after the tap, so that the game it plays is the one started from the
            // window and not one it began from the menu itself.
            app::installAutoplay();
            bool ranked = runPaced([&] {
                return platform::log::contains("rating: ranked") && h.engine().sceneIndex() == game::scene::kMenu;
            }, 1500);
            ASSERT_TRUE(ranked) << server.log();
            auto played = replay::read(replayRecorder::finished());
            ASSERT_TRUE(played.replay);
            EXPECT_TRUE(played.replay->daily);
            EXPECT_EQ(played.replay->seed, dealtSeeds::daily().seed.seed);
            // Read from the server by difficulty and day, to show that the game was filed under
            // today's table.
            auto today = top(kHard, "&day=" + dealtSeeds::todayUtc());
            ASSERT_TRUE(today);
            ASSERT_EQ(today->entries.size(), 1u);
            EXPECT_EQ(today->entries[0].score, played.replay->score);
            // The checks below are for the second round only, when the table has a row.
            continue;
        }
        // The next start, in Russian: the day's table holds the game, the player's own row marked.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(textOf(rows[0]->findChild("worldName")), "Player");
        EXPECT_EQ(rows[0]->get<platform::Image>()->color, TopListRow::kWhite);
        EXPECT_EQ(textOf(h.scene().find("worldTitle")), "ТОП дня");
        EXPECT_EQ(textOf(h.scene().find("worldTodayRule")), "Засчитывается только первая игра за день");
        EXPECT_TRUE(platform::view::visible(*h.scene().find("worldPlayToday")));
    }
}

}  // namespace
