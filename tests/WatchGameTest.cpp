// Watching a game of the world top: a tap on a row fetches that game's
// replay and plays it back on the table, at x1, x2 or x4, until the viewer
// leaves; the player's own record and data folder come back as they were.
// The rating server is played by a loopback server of the test's own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "game/BuildSettings.h"
#include "game/DealtSeeds.h"
#include "game/GameRecord.h"
#include "game/RatingQueueFile.h"
#include "game/RatingWire.h"
#include "game/ReplayRecorder.h"
#include "game/SavedGame.h"
#include "game/SceneIds.h"
#include "game/WatchedGame.h"
#include "game/WorldRating.h"
#include "menu/MenuController.h"
#include "menu/MenuZones.h"
#include "platform/Files.h"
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
#include "support/RatingServerProcess.h"
#include "support/RecordedGames.h"

namespace fs = std::filesystem;

namespace {

using platform::GameObject;

// Every file under a folder, by its path in it, with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out[fs::relative(f.path(), dir).string()] = s.str();
    }
    return out;
}

std::vector<std::string> watchFolders() {
    std::vector<std::string> out;
    for (const auto& f : fs::directory_iterator(fs::temp_directory_path()))
        if (f.path().filename().string().rfind("sixpockets-watch-", 0) == 0) out.push_back(f.path().string());
    return out;
}

std::string textOf(GameObject* o) {
    auto t = o ? o->get<platform::Text>() : nullptr;
    return t ? t->text : "<none>";
}

class WatchGame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::random::seed(7);
        scenes::registerScenes();
        // The watch's scratch folders go into a temporary folder of this
        // test's own, so tests running beside it cannot add or take one.
        char tmpl[] = "/tmp/watch-test-XXXXXX";
        ownTmp = mkdtemp(tmpl);
        const char* old = std::getenv("TMPDIR");
        oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", ownTmp.c_str(), 1);
    }
    void TearDown() override {
        game::BuildSettings::get().ratingHost.clear();
        support::resetGameState();
        if (oldTmp) setenv("TMPDIR", oldTmp->c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(ownTmp, ec);
    }
    std::string ownTmp;
    std::optional<std::string> oldTmp;

    // The rating server as the game sees it: a top list of two games, their
    // replays by id, and no room for the player's own waiting game.
    void serve(const support::RecordedGame& g) {
        replayJson = g.json;
        fake = std::make_unique<support::LoopbackServer>();
        rating::TopList top;
        top.entries = {{1, "Anna", g.total, "2027-01-01T10:00:00Z", 41}, {2, "Борис", 10, "2027-01-01T11:00:00Z", 42}};
        top.askedForPlayer = true;
        const std::string topJson = rating::writeTop(top);
        (*fake)->Get("/rating/v1/top", [topJson](const httplib::Request&, httplib::Response& res) {
            res.set_content(topJson, "application/json");
        });
        (*fake)->Get(R"(/rating/v1/games/(\d+)/replay)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1];
            // The test looks at the window while the game is on its way.
            for (int i = 0; i < 500 && holdReplay; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (id == "41") {
                res.set_content(replayJson, "application/json");
            } else {
                res.status = 404;
                res.set_content("{\"error\":\"no such game\"}", "application/json");
            }
        });
        (*fake)->Post("/rating/v1/games", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_header("Retry-After", "60");
            res.set_content("{\"error\":\"busy\"}", "application/json");
        });
        fake->start();
    }

    // The player's folder: settings, a saved game, a game waiting to be sent.
    void playersFolder(int lang, const std::string& waitingReplay) {
        h.writeFile("vardata_v3.svd", "1&" + std::to_string(lang) + "&True&False&3&9&False&0&0&0\n");
        auto& b = GameRecord::get();
        b.game.numLevel = 3;
        b.game.myScore = 777;
        b.game.numBlackBall = 2;
        b.saveGame();
        h.writeFile("gamedata_v3.svd", *savedGame::encode(b.snapshot) + "\n");
        b.reinit();
        h.writeFile(ratingQueueFile::kFileName, waitingReplay + "\n");
    }

    void boot(const std::string& host) {
        platform::HttpSettings s;
        s.connectTimeoutMs = s.totalTimeoutMs = 3000;
        platform::installNetwork(s);
        game::BuildSettings::get().ratingHost = host;
        worldRating::start();
    }

    // Frames as fast as ever; while a request runs the server gets real time to answer.
    template <class Pred>
    bool runPaced(Pred pred, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (pred()) return true;
            h.step();
            if (platform::network().pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }

    MenuController* menu() {
        auto m = h.scene().find("mainMenu");
        return m ? m->get<MenuController>() : nullptr;
    }
    GameObject* find(const char* name) { return h.scene().findActive(name); }
    std::vector<GameObject*> rows() {
        std::vector<GameObject*> out;
        if (auto list = h.scene().find("worldScrollList"))
            for (auto r : list->children()) out.push_back(r);
        return out;
    }

    // From the start-up screen to the world top with its rows in.
    void openWorldTop(size_t rowsThere = 2) {
        h.engine().loadSceneNow(game::scene::kStartup);
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu; }, 10));
        h.run(1.5f);
        ASSERT_TRUE(h.tap("TOPRating"));
        h.run(1.0f);
        ASSERT_TRUE(h.tap("FBrating"));
        h.step(2);
        ASSERT_TRUE(runPaced([&] { return rows().size() == rowsThere; }, 10));
        h.run(1.0f);
        ASSERT_EQ(menu()->numZone, menuZone::kWorldRating);
    }

    // Until everything the game wrote is on disk.
    void settle() {
        ASSERT_TRUE(runPaced([] { return platform::worker::pending() == 0; }, 5));
    }

    support::Harness h;
    std::unique_ptr<support::LoopbackServer> fake;
    std::string replayJson;  // game 41's; game 42 is not there
    std::atomic<bool> holdReplay{false};
};

// The whole watch, left three ways: the back key in the first shots at x1,
// the leave button a few shots in at x2 (a game of today's table, whose tab
// comes back), and the end screen's own way to the menu once the game has
// ended at x4 (which clears the saved game of the
// folder it plays in). The whole game is the one recorded (same replay, same
// score), and each time the player's folder is byte for byte what it was.
TEST_F(WatchGame, ATappedRowPlaysThatGameBackAndLeavingChangesNothing) {
    // Hard: a game lost soon, whose game-over screen clears the saved game of its folder.
    const auto g = support::recordGame(2, 0, 43);
    // The player's own game waiting to be sent: one on a seed the server dealt.
    const auto other = support::recordGame(0, 0, 44, {}, support::DealtSeed{44, "dealt-token", false});
    ASSERT_FALSE(g.json.empty());
    platform::files::setDataDir(h.dataDir());
    h.engine().useSimulatedWallClock(true);
    platform::ui::install();

    struct Case {
        const char* name;
        int lang;
        int speed;
        enum { BackKey, LeaveButton, EndScreen } way;
        bool today;  // tapped on today's table
    };
    for (const Case c : {Case{"back key at x1", 1, 1, Case::BackKey, false},
                         Case{"leave button at x2 on today's table", 0, 2, Case::LeaveButton, true},
                         Case{"end screen at x4", 0, 4, Case::EndScreen, false}}) {
        SCOPED_TRACE(c.name);
        support::resetGameState();
        serve(g);
        playersFolder(c.lang, other.json);
        boot(fake->url(""));
        scenes::registerScenes();
        openWorldTop();
        if (HasFatalFailure()) return;
        const std::string day = c.today ? dealtSeeds::todayUtc() : "";
        if (c.today) {
            ASSERT_TRUE(h.tap("worldToday"));
            ASSERT_TRUE(runPaced([&] { return worldRating::top().day == day && rows().size() == 2; }, 10));
            h.run(0.5f);
        }
        settle();
        const auto before = folderBytes(h.dataDir());
        for (const char* f : {"vardata_v3.svd", "gamedata_v3.svd", "rating-player.txt", "rating-queue.txt"})
            EXPECT_TRUE(before.count(f)) << f;
        const GameRecord mine = GameRecord::get();
        ASSERT_EQ(worldRating::waiting(), 1u);
        const auto scratchBefore = watchFolders();

        holdReplay = true;
        ASSERT_TRUE(h.tap("worldEntryPanel"));  // the first row
        h.step(2);
        EXPECT_EQ(textOf(find("worldWatchStatus")), c.lang ? "Загрузка партии..." : "Loading the game...");
        EXPECT_EQ(find("worldOwnPlace"), nullptr);
        holdReplay = false;
        ASSERT_TRUE(runPaced([&] { return h.engine().sceneIndex() == game::scene::kTable && find("watchBar"); }, 10));
        ASSERT_TRUE(watchedGame::watching());
        h.step();
        EXPECT_EQ(textOf(find("watchWhose")), c.lang ? "Партия: Anna" : "Game of Anna");
        EXPECT_EQ(textOf(find("watchScore")), c.lang ? "Счёт: 0000" : "Score: 0000");
        EXPECT_EQ(textOf(find("leaveLabel")), c.lang ? "Выйти" : "Leave");
        EXPECT_EQ(find("pauseButton"), nullptr) << "a watched game has no pause";
        EXPECT_EQ(GameRecord::get().settings.isDiff, 2) << "the watched game's difficulty, not the player's";

        if (c.speed != 1) {
            ASSERT_TRUE(h.tap("watchSpeed" + std::to_string(c.speed)));
        }
        h.step(2);
        EXPECT_EQ(h.engine().timeScale, static_cast<float>(c.speed));
        if (c.way == Case::EndScreen) {
            ASSERT_TRUE(h.runUntil([] { return !replayRecorder::finished().empty(); }, 3600));
            EXPECT_EQ(replayRecorder::finished(), g.json) << "the game went as it was recorded";
            EXPECT_EQ(GameRecord::get().game.myScore, g.total);
            h.run(1.0f);
            EXPECT_EQ(textOf(find("watchScore")), "Score: " + std::to_string(g.total));
            // The game's end clears the saved game of the folder it plays in: not the player's.
            settle();
            EXPECT_EQ(folderBytes(h.dataDir()), before) << "the player's folder while the watched game ends";
            // The game-over screen's way back to the menu.
            ASSERT_TRUE(h.runUntil([&] { return find("MainMenu_S"); }, 30));
            h.run(2.0f);
            ASSERT_TRUE(h.tap("MainMenu_S"));
        } else {
            ASSERT_TRUE(h.runUntil([] { return replayRecorder::current().moves.size() >= 3; }, 300));
            // The viewer's keys strike nothing.
            const size_t moves = replayRecorder::current().moves.size();
            h.pressKey(platform::Key::Space);
            h.step(2);
            EXPECT_EQ(replayRecorder::current().moves.size(), moves);
            if (c.way == Case::BackKey)
                h.pressKey(platform::Key::Escape);
            else
                ASSERT_TRUE(h.tap("watchLeave"));
        }
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu && menu(); }, 10));
        h.run(1.5f);
        EXPECT_EQ(menu()->numZone, menuZone::kWorldRating) << "back where the game was tapped";
        EXPECT_EQ(worldRating::top().day, day) << "on the table it was tapped on";
        EXPECT_FALSE(watchedGame::watching());
        EXPECT_EQ(h.engine().timeScale, 1.0f);
        const auto& b = GameRecord::get();
        EXPECT_EQ(b.settings.isDiff, mine.settings.isDiff);
        EXPECT_EQ(b.settings.isLang, mine.settings.isLang);
        EXPECT_EQ(b.settings.isSound, mine.settings.isSound);
        EXPECT_EQ(b.settings.isMusic, mine.settings.isMusic);
        EXPECT_EQ(b.settings.contPlay, mine.settings.contPlay);
        EXPECT_EQ(b.snapshot.masInt, mine.snapshot.masInt);
        EXPECT_EQ(*b.game.levelStat, *mine.game.levelStat);
        EXPECT_EQ(b.run.onSaveTop, mine.run.onSaveTop);
        settle();
        EXPECT_EQ(folderBytes(h.dataDir()), before) << "the player's folder is byte for byte as it was";
        EXPECT_EQ(worldRating::waiting(), 1u) << "the player's waiting game still waits; the watched one was never queued";
        EXPECT_EQ(watchFolders(), scratchBefore) << "the watch's scratch folder is gone";
    }
}

// A row whose game does not come says why on the window, and the menu stays.
TEST_F(WatchGame, AGameThatDoesNotComeSaysWhyAndTheMenuStays) {
    const auto g = support::recordGame(0, 0, 43);
    platform::files::setDataDir(h.dataDir());
    h.engine().useSimulatedWallClock(true);
    platform::ui::install();

    struct Case {
        const char* name;
        int row;          // 0: game 41, 1: game 42 (no such game)
        bool serverDown;  // after the top list came
        std::string replay;
        const char* says;
    };
    std::string otherVersion = g.json;
    otherVersion.replace(otherVersion.find("\"version\":\"") + 11, 4, "0.01");
    for (const Case& c : {Case{"no answer", 0, true, g.json, "No connection"},
                          Case{"no such game", 1, false, g.json, "This game is no longer in the TOP"},
                          Case{"not a replay", 0, false, "{\"format\":1}", "This game cannot be shown"},
                          Case{"another version", 0, false, otherVersion, "This game cannot be shown"}}) {
        SCOPED_TRACE(c.name);
        support::resetGameState();
        serve(g);
        replayJson = c.replay;
        boot(fake->url(""));
        scenes::registerScenes();
        openWorldTop();
        if (HasFatalFailure()) return;
        if (c.serverDown) fake->stop();
        auto r = rows();
        ASSERT_EQ(r.size(), 2u);
        platform::Vec2 p = platform::view::screenPositionOf(*r[static_cast<size_t>(c.row)]);
        h.touchDown(p.x, p.y);
        h.step();
        h.touchUp(p.x, p.y);
        h.step();
        ASSERT_TRUE(runPaced([] { return watchedGame::fetchState() != watchedGame::Fetch::Loading; }, 10));
        h.step();
        EXPECT_EQ(textOf(find("worldWatchStatus")), c.says);
        EXPECT_EQ(find("worldOwnPlace"), nullptr) << "the reason stands where the own place was";
        h.run(1.0f);
        EXPECT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
        EXPECT_EQ(menu()->numZone, menuZone::kWorldRating);
        EXPECT_FALSE(watchedGame::watching());
        // Back leads out as ever, and the line goes with the window.
        h.pressKey(platform::Key::Escape);
        h.run(1.2f);
        EXPECT_EQ(menu()->numZone, menuZone::kRatingMenu);
        EXPECT_EQ(watchedGame::fetchState(), watchedGame::Fetch::None);
    }
}

// Against the real rating server: a game it ranked stands on its world top
// with its id, and the game watched from there is the very game sent.
TEST_F(WatchGame, AGameTheRealServerRankedIsWatchedAsItWasSent) {
    const auto g = support::recordGame(2, 0, 45);
    ASSERT_FALSE(g.json.empty());
    platform::files::setDataDir(h.dataDir());
    h.engine().useSimulatedWallClock(true);
    platform::ui::install();
    char tmpl[] = "/tmp/watch-rating-XXXXXX";
    const std::string serverDir = mkdtemp(tmpl);
    support::RatingServerProcess server{serverDir};
    ASSERT_TRUE(server.start());
    const std::string sent = server.tokened(g.json, "install-anna-1");
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Post("/rating/v1/games", rating::writeSubmission({"Anna", "install-anna-1", sent}),
                           "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;

    h.writeFile("vardata_v3.svd", "2&0&False&False&3&9&False&0&0&0\n");  // the player's difficulty is Hard too
    boot(server.url());
    scenes::registerScenes();
    openWorldTop(1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(h.tap("worldEntryPanel"));
    ASSERT_TRUE(runPaced([&] { return h.engine().sceneIndex() == game::scene::kTable && find("watchBar"); }, 10));
    EXPECT_EQ(textOf(find("watchWhose")), "Game of Anna");
    ASSERT_TRUE(h.tap("watchSpeed4"));
    ASSERT_TRUE(h.runUntil([] { return !replayRecorder::finished().empty(); }, 3600));
    EXPECT_EQ(replayRecorder::finished(), sent) << "the game went as it was sent";
    h.pressKey(platform::Key::Escape);
    ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu && menu(); }, 10));
    server.stop();
    std::error_code ec;
    fs::remove_all(serverDir, ec);
}

}  // namespace
