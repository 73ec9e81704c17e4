// The game's side of the world rating against the real rating server: games
// played by the built-in player, sent from the end screens through the
// game's own client and ranked; the waiting file when the server is down,
// sent at the next start; refusals that are final; servers that never
// answer, while the game goes on.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/Autoplay.h"
#include "game/ScoreText.h"
#include "menu/MenuController.h"
#include "menu/MenuZones.h"
#include "menu/TopListRow.h"
#include "platform/View.h"
#include "support/GameReset.h"
#include "table/screens/NamePrompt.h"
#include "table/screens/WinnerScreen.h"
#include "table/screens/WorldSend.h"
#include "game/ReplayRecorder.h"
#include "game/BuildSettings.h"
#include "game/DealtSeeds.h"
#include "game/GameRecord.h"
#include "game/RatingPlayerFile.h"
#include "game/RatingQueueFile.h"
#include "game/RatingWire.h"
#include "game/Replay.h"
#include "game/SceneIds.h"
#include "game/TextTables.h"
#include "game/WorldRating.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Random.h"
#include "platform/UiEvents.h"
#include "platform/Widgets.h"
#include "platform/Worker.h"
#include "scenes/Scenes.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"
#include "support/NameCases.h"
#include "support/RatingServerProcess.h"
#include "support/RecordedGames.h"

namespace fs = std::filesystem;

namespace {

// Hard loses fast: the game-over screen's "Send Result in Top" comes soon.
constexpr const char* kHardSettings = "2&0&False&False&0&0&False&0&0&0\n";

std::string tempDir() {
    char tmpl[] = "/tmp/world-rating-XXXXXX";
    return mkdtemp(tmpl);
}

// A UI object's box on screen (its Rect about its centre; nothing on the way is scaled).
struct ScreenBox {
    float left, bottom, right, top;
    bool overlaps(const ScreenBox& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};
ScreenBox screenBox(platform::GameObject* o) {
    auto c = platform::view::screenPositionOf(*o);
    auto r = o->get<platform::Rect>();
    float s = platform::view::canvasScale();
    return {c.x - r->width * s / 2, c.y - r->height * s / 2, c.x + r->width * s / 2, c.y + r->height * s / 2};
}

int lineCount(const std::string& text) { return support::occurrences(text, "\n"); }

class WorldRating : public ::testing::Test {
protected:
    void SetUp() override {
        platform::random::seed(7);
        scenes::registerScenes();
    }
    void TearDown() override {
        game::BuildSettings::get().ratingHost.clear();
        worldRating::reset();
        std::error_code ec;
        fs::remove_all(serverDir, ec);
    }

    // recordGame ran a harness of its own: this test's data folder and engine again.
    void afterRecording() {
        platform::files::setDataDir(h.dataDir());
        h.engine().useSimulatedWallClock(true);
        platform::ui::install();
    }

    // As the game boots: the network, then the rating.
    void boot(const std::string& host, long timeoutMs = 3000) {
        platform::HttpSettings s;
        s.connectTimeoutMs = timeoutMs;
        s.totalTimeoutMs = timeoutMs;
        platform::installNetwork(s);
        game::BuildSettings::get().ratingHost = host;
        worldRating::start();
    }

    // The built-in player from the start-up scene, as a run with --autoplay.
    void autoplay() {
        h.writeFile("vardata_v3.svd", kHardSettings);
        app::installAutoplay();
        h.engine().loadSceneNow(game::scene::kStartup);
    }

    // Frames as fast as ever, but while a request runs the test gives the
    // server real time to answer (the game itself never waits for it).
    // MAXSECONDS is game time; frames spent waiting on the server do not use
    // it up, so a slow machine (two cores, a sanitizer build) only takes
    // longer. A server that never answers is caught by the game's own
    // request time-outs, or at last by the wall-clock backstop.
    template <class Pred>
    bool runPaced(Pred pred, float maxSeconds) {
        const auto backstop = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && std::chrono::steady_clock::now() < backstop;) {
            if (pred()) return true;
            h.step();
            if (platform::network().pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            else ++i;
        }
        return pred();
    }

    // The next game plays on a seed the rating server dealt this install, as
    // the one seed the game keeps: the same table each run, whatever else is dealt.
    void nextGameOnADealtSeed() {
        auto dealt = server.dealtSeed(worldRating::installId(), 0x5eed);
        h.writeFile(dealtSeeds::kFileName, std::to_string(dealt.seed) + " " + dealt.token + "\n");
        dealtSeeds::start();
    }

    httplib::Result top(int difficulty, const std::string& extra = "") {
        httplib::Client c("127.0.0.1", server.port());
        return c.Get("/rating/v1/top?difficulty=" + std::to_string(difficulty) + extra);
    }

    support::Harness h;
    std::string serverDir = tempDir();
    support::RatingServerProcess server{serverDir};
};

TEST_F(WorldRating, AutoplayGamesAreSentFromTheEndScreenAndRankedWithTheScoreTheServerComputed) {
    ASSERT_TRUE(server.start());
    boot(server.url());
    nextGameOnADealtSeed();
    autoplay();
    // What the end screen says once the answer is in: the game-over screen's
    // or the winner's, whichever the game reaches (on a busy two-core machine
    // the same test has seen both: the game played is not always the same).
    struct EndScreen {
        const char* busyText;
        std::array<const char*, 2> buttons;
    };
    const EndScreen ends[] = {{"gameOverObjBusyText", {"Continue_S", "MainMenu_S"}},
                              {"winnerBusyText", {"Continue", "winnerSend"}}};
    std::string said;
    bool clear = true;
    bool ranked = runPaced([&] {
        for (const auto& end : ends)
            if (auto t = h.scene().find(end.busyText))
                if (t->activeInHierarchy()) {
                    said = t->get<platform::Text>()->text;
                    for (const char* button : end.buttons)
                        clear = clear && !screenBox(t).overlaps(screenBox(h.scene().find(button)));
                }
        return platform::log::contains("rating: ranked") && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(ranked) << "games " << app::autoplayStats().gamesStarted << "\n" << server.log();
    EXPECT_EQ(said, "In the world TOP! Place: 1");
    EXPECT_TRUE(clear) << "the answer over a button";
    EXPECT_EQ(worldRating::waiting(), 0u);
    EXPECT_EQ(h.readFile(ratingQueueFile::kFileName), "") << "nothing waits once ranked";

    auto res = top(2, "&installId=" + worldRating::installId());
    ASSERT_TRUE(res);
    auto list = rating::readTop(res->body);
    ASSERT_TRUE(list) << res->body;
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].name, "Player");
    EXPECT_GT(list->entries[0].score, 0);
    ASSERT_TRUE(list->player);
    EXPECT_EQ(list->player->rank, 1);
    EXPECT_EQ(list->player->score, list->entries[0].score);
    // The id was made once and kept.
    auto player = h.readFile(ratingPlayerFile::kFileName);
    EXPECT_EQ(player.substr(0, player.find('\n')), worldRating::installId());
}

// No server: the game waits in the data folder, the end screen says so and
// goes on to the menu; the next start of the game (the real binary) sends it.
TEST_F(WorldRating, ServerDownKeepsTheGameWaitingAndTheNextStartSendsIt) {
    boot("http://127.0.0.1:" + std::to_string(support::closedPort()));
    nextGameOnADealtSeed();
    autoplay();
    std::string said;
    bool queued = runPaced([&] {
        if (auto t = h.scene().find("gameOverObjBusyText"))
            if (t->activeInHierarchy()) said = t->get<platform::Text>()->text;
        return worldRating::waiting() == 1 && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(queued);
    EXPECT_TRUE(platform::log::contains("rating: not sent, the game waits for the next start"));
    EXPECT_EQ(said, "No connection: the result will be sent later");
    platform::worker::finish();
    const std::string waitingFile = h.readFile(ratingQueueFile::kFileName);
    ASSERT_EQ(lineCount(waitingFile), 1);
    EXPECT_TRUE(replay::read(waitingFile.substr(0, waitingFile.size() - 1)).replay);

    ASSERT_TRUE(server.start());
    support::Spawn next;
    next.args = {"--headless", "--data-dir", h.dataDir(), "--rating-host", server.url(), "--quit-after", "4"};
    next.outputFile = serverDir + "/game.log";
    pid_t pid = support::spawnGame(next);
    ASSERT_GT(pid, 0);
    auto exit = support::waitGame(pid);
    EXPECT_TRUE(exit.exited && exit.code == 0) << support::readWhole(next.outputFile);
    EXPECT_EQ(support::readWhole(h.file(ratingQueueFile::kFileName)), "") << support::readWhole(next.outputFile);
    EXPECT_EQ(support::occurrences(support::readWhole(next.outputFile), "rating: ranked"), 1);
    auto list = rating::readTop(top(2)->body);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries.size(), 1u);
}

// A refusal (here a forged score, 422) is the server's last word: the game
// leaves the waiting file and is never posted again.
TEST_F(WorldRating, ARefusedGameLeavesTheWaitingFileAndIsNotSentAgain) {
    auto game = support::recordGame(0, 0, 41);
    afterRecording();
    h.writeFile(ratingPlayerFile::kFileName, "install-refused-1\nPlayer\n");
    game.json = server.tokened(game.json, "install-refused-1");
    std::string forged = server.tokened(game.json, "install-refused-1");
    const std::string claim = "\"score\":" + std::to_string(game.total);
    ASSERT_NE(forged.find(claim), std::string::npos);
    forged.replace(forged.find(claim), claim.size(), "\"score\":" + std::to_string(game.total + 100));
    h.writeFile(ratingQueueFile::kFileName, forged + "\n" + game.json + "\n");

    ASSERT_TRUE(server.start());
    boot(server.url());
    bool both = runPaced([] { return worldRating::waiting() == 0; }, 60);
    ASSERT_TRUE(both) << server.log();
    EXPECT_TRUE(platform::log::contains("rating: refused (HTTP 422)"));
    EXPECT_TRUE(platform::log::contains("rating: ranked " + std::to_string(game.total)));
    platform::worker::finish();
    EXPECT_EQ(h.readFile(ratingQueueFile::kFileName), "");

    // The next start has nothing to send.
    platform::log::clear();
    boot(server.url());
    h.run(5);
    EXPECT_FALSE(platform::log::contains("rating:"));
    EXPECT_EQ(support::occurrences(server.log(), "ranked"), 1) << server.log();
}

// What a rating host that answers wrongly, or not at all, does to a waiting
// game: only the server's own words (a 201 that reads as a place, a refusal
// that reads as {"error":...}) take it out of the file; anything else leaves
// the file as it was, byte for byte. A post never follows a redirect, so a
// 307 hands the body to no one.
TEST_F(WorldRating, OnlyTheServersOwnAnswerTakesAGameOutOfTheWaitingFile) {
    auto game = support::recordGame(0, 0, 42, {}, support::DealtSeed{42, "dealt-token", false});
    afterRecording();
    int elsewhereHits = 0;
    support::LoopbackServer elsewhere;
    elsewhere->Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++elsewhereHits;
        res.status = 201;
        res.set_content("{\"score\":1,\"rank\":1}", "application/json");
    });
    elsewhere.start();
    enum Body { Text, Huge, Hang };
    struct Case {
        const char* name;
        int status;
        const char* type;
        std::string body;
        worldRating::Send expected;
        std::string logged;  // after "rating: "
        Body kind = Text;
    };
    const std::string kKept = "not sent, the game waits for the next start: ";
    const std::string ranked = "{\"score\":976,\"rank\":3}";
    const Case cases[] = {
        {"ranked", 201, "application/json", ranked, worldRating::Send::Ranked, "ranked 976, place 3"},
        {"refused in the server's words", 400, "application/json", "{\"error\":\"\\u001b[31m\"}",
         worldRating::Send::Refused, "refused (HTTP 400): ?[31m"},
        {"a login page", 200, "text/html", "<html><form action=/login>Wi-Fi</form></html>", worldRating::Send::Waiting, kKept + "HTTP 200, not the rating server's answer"},
        {"ranked, but a 200", 200, "application/json", ranked, worldRating::Send::Waiting, kKept + "HTTP 200, not"},
        {"302 to a login page", 302, "text/html", "/login", worldRating::Send::Waiting, kKept + "HTTP 302"},
        {"307 to another host", 307, "text/html", elsewhere.url("/rating/v1/games"), worldRating::Send::Waiting, kKept + "HTTP 307"},
        {"garbage 201", 201, "application/json", "\x01\x02 not json", worldRating::Send::Waiting, kKept + "HTTP 201, not"},
        {"201 without the body", 201, "application/json", "", worldRating::Send::Waiting, kKept + "HTTP 201, not"},
        {"201 of another shape", 201, "application/json", "{\"score\":976}", worldRating::Send::Waiting, kKept + "HTTP 201, not"},
        {"a 4xx page that is not the server's", 404, "text/html", "<html>Not Found</html>", worldRating::Send::Waiting, kKept + "HTTP 404, not"},
        {"too many", 429, "application/json", "{\"error\":\"too many\"}", worldRating::Send::Waiting, kKept + "HTTP 429"},
        {"server error", 500, "application/json", "{\"error\":\"database\"}", worldRating::Send::Waiting, kKept + "HTTP 500"},
        {"100 MB", 200, "application/json", "", worldRating::Send::Waiting, kKept + "body too large", Huge},
        {"hanging", 201, "application/json", ranked, worldRating::Send::Waiting, kKept, Hang},
    };
    const std::string waitingFile = game.json + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::LoopbackServer fake;
        fake->Post("/rating/v1/games", [&c](const httplib::Request&, httplib::Response& res) {
            if (c.kind == Hang) std::this_thread::sleep_for(std::chrono::seconds(5));
            res.status = c.status;
            if (c.status == 302 || c.status == 307) res.set_header("Location", c.body);
            if (c.kind == Huge) {
                res.set_chunked_content_provider(c.type, [sent = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
                    static const std::string chunk(64 * 1024, '{');
                    if (sent >= 100u * 1024 * 1024) {
                        sink.done();
                        return true;
                    }
                    sent += chunk.size();
                    return sink.write(chunk.data(), chunk.size());
                });
                return;
            }
            res.set_content(c.body, c.type);
        });
        fake.start();
        h.writeFile(ratingQueueFile::kFileName, waitingFile);
        platform::log::clear();
        boot(fake.url(""));
        ASSERT_EQ(worldRating::waiting(), 1u);
        // The frame never waits: each step returns at once while the request runs.
        bool answered = runPaced([&] { return worldRating::status(1).state != worldRating::Send::Sending; }, 30);
        ASSERT_TRUE(answered);
        EXPECT_EQ(worldRating::status(1).state, c.expected);
        platform::worker::finish();
        EXPECT_TRUE(platform::log::contains("rating: " + c.logged));
        if (c.expected == worldRating::Send::Waiting) {
            EXPECT_EQ(h.readFile(ratingQueueFile::kFileName), waitingFile) << "kept as it was";
        } else {
            EXPECT_EQ(h.readFile(ratingQueueFile::kFileName), "");
        }
        worldRating::reset();
        fake->stop();
    }
    EXPECT_EQ(elsewhereHits, 0) << "the 307's target received the post";
}

}  // namespace

namespace {

// The waiting file is the game's own, but a disk, an editor or a crash may
// have had it: whatever it holds, only whole replays of games from level 1
// are kept, at most the newest ten, and nothing crashes.
TEST(RatingWaitingFile, KeepsOnlyWholeReplaysOfGamesFromLevelOne) {
    support::Harness h;
    replay::Replay r;
    r.version = "3.12";
    r.levelTypes = {1, 2, 1, 2, 1, 2, 1};
    r.moves = {replay::Strike::of(90, 5)};
    r.token = "dealt-token";
    const std::string good = replay::write(r);
    replay::Replay continued = r;
    continued.continued = true;
    replay::Replay offline = r;
    offline.token.clear();
    std::string many;
    for (int i = 0; i < 14; ++i) {
        r.score = i;
        many += replay::write(r) + "\n";
    }
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
    };
    const Case cases[] = {
        {"one", good + "\n", 1},
        {"crlf and blank lines", "\r\n" + good + "\r\n\r\n" + good, 2},
        {"cut short", good.substr(0, good.size() / 2) + "\n" + good + "\n", 1},
        {"continued", replay::write(continued) + "\n", 0},
        {"offline: on a seed no server dealt", replay::write(offline) + "\n" + good + "\n", 1},
        {"binary", std::string("\x00\xff\x1b[2J\n", 7), 0},
        {"fourteen", many, ratingQueueFile::kMaxGames},
        {"larger than ten whole replays", std::string(ratingQueueFile::kMaxGames * (replay::kMaxBytes + 2) + 1, '{'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.writeFile(ratingQueueFile::kFileName, c.text);
        auto kept = ratingQueueFile::load();
        EXPECT_EQ(kept.size(), c.kept);
        for (const auto& k : kept) EXPECT_TRUE(replay::read(k).replay);
    }
    h.writeFile(ratingQueueFile::kFileName, many);
    auto newest = ratingQueueFile::load();
    ASSERT_EQ(newest.size(), ratingQueueFile::kMaxGames);
    EXPECT_EQ(replay::read(newest.back()).replay->score, 13) << "the newest are kept";
}

TEST(RatingPlayerFile, TheIdIsMadeOnceAndABadFileNeverKeepsABadNameOrId) {
    support::Harness h;
    auto first = ratingPlayerFile::load();
    EXPECT_TRUE(rating::installIdError(first.installId).empty()) << first.installId;
    EXPECT_EQ(first.name, "") << "not asked yet";
    platform::worker::finish();
    EXPECT_EQ(ratingPlayerFile::load().installId, first.installId) << "made once";
    EXPECT_NE(ratingPlayerFile::newInstallId(), first.installId);

    struct Case {
        const char* name;
        std::string text;
        bool keepsId;
        std::string name_;
    };
    const Case cases[] = {
        {"id and name", "abcdefgh12345678\nИгрок\n", true, "Игрок"},
        {"a byte-order mark first, as an editor saves it", "\xEF\xBB\xBF" "abcdefgh12345678\r\nИгрок\r\n", true, "Игрок"},
        {"no name", "abcdefgh12345678\n", true, ""},
        {"name too long", "abcdefgh12345678\n12345678901234567\n", true, ""},
        {"control in the name", "abcdefgh12345678\na\x1b[31m\n", true, ""},
        {"bad id", "abc/../x\nPlayer\n", false, "Player"},
        {"huge", std::string(4096, 'a'), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.writeFile(ratingPlayerFile::kFileName, c.text);
        auto p = ratingPlayerFile::load();
        EXPECT_EQ(p.installId == "abcdefgh12345678", c.keepsId);
        EXPECT_TRUE(rating::installIdError(p.installId).empty());
        EXPECT_EQ(p.name, c.name_);
    }
}

// What a rating server answers is read as strictly as what it is sent.
TEST(RatingAnswers, OnlyWellFormedAnswersAreRead) {
    rating::TopList list;
    list.entries = {{1, "Игрок \"1\"", 2345, "2026-12-25T11:20:00Z", rating::kMaxGameId}, {2, "Player", 99, ""}};
    list.askedForPlayer = true;
    list.player = rating::Ranked{99, 2};
    auto back = rating::readTop(rating::writeTop(list));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entries.size(), 2u);
    EXPECT_EQ(back->entries[0].name, "Игрок \"1\"");
    EXPECT_EQ(back->entries[0].id, rating::kMaxGameId) << "a game id survives as the largest exact double";
    EXPECT_EQ(back->entries[1].id, 0) << "an entry without an id cannot be watched, but is shown";
    EXPECT_EQ(back->player->rank, 2);

    for (const char* bad : {"", "null", "[]", "{\"entries\":{}}", "{\"entries\":[{\"rank\":0,\"name\":\"a\",\"score\":1}]}",
                            "{\"entries\":[{\"rank\":1,\"name\":\"\",\"score\":1}]}",
                            "{\"entries\":[{\"rank\":1,\"name\":\"a\\u001b\",\"score\":1}]}",
                            "{\"entries\":[{\"rank\":1,\"name\":\"a\",\"score\":-5}]}",
                            "{\"entries\":[{\"rank\":1,\"id\":0,\"name\":\"a\",\"score\":1}]}",
                            "{\"entries\":[{\"rank\":1,\"id\":9007199254740992,\"name\":\"a\",\"score\":1}]}",
                            "{\"entries\":[{\"rank\":1,\"id\":\"7\",\"name\":\"a\",\"score\":1}]}",
                            "{\"entries\":[]} trailing", "{\"entries\":[],\"player\":{\"rank\":\"1\"}}",
                            "{\"entries\":[[[[[[[[[[]]]]]]]]]]}"}) {
        EXPECT_FALSE(rating::readTop(bad)) << bad;
    }
    std::string hundredOne = "{\"entries\":[";
    for (int i = 1; i <= 101; ++i) hundredOne += std::string(i > 1 ? "," : "") + "{\"rank\":1,\"name\":\"a\",\"score\":1}";
    EXPECT_FALSE(rating::readTop(hundredOne + "]}"));
    EXPECT_TRUE(rating::readRanked("{\"score\":976,\"rank\":1}"));
    EXPECT_FALSE(rating::readRanked("{\"score\":976}"));
    EXPECT_FALSE(rating::readRanked("{\"score\":99999999999999999999,\"rank\":1}"));
}

}  // namespace

namespace {

using platform::GameObject;

std::string textOf(GameObject* o) {
    auto t = o ? o->get<platform::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// The world top window as a player opens it: the rating menu's "Global
// Rating", then what the server has, or why there is nothing to show.
class WorldTopWindow : public WorldRating {
protected:
    // Other installs' games, posted straight to the server.
    void postAs(const std::string& name, const std::string& id, const support::RecordedGame& g) {
        httplib::Client c("127.0.0.1", server.port());
        auto res = c.Post("/rating/v1/games", rating::writeSubmission({name, id, server.tokened(g.json, id)}),
                          "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
    }
    void openMenu(int lang) {
        h.writeFile("vardata_v3.svd", "0&" + std::to_string(lang) + "&False&False&0&0&False&0&0&0\n");
        h.engine().loadSceneNow(game::scene::kStartup);
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu; }, 10));
        h.run(1.5f);
        ASSERT_TRUE(h.tap("TOPRating"));
        h.run(1.0f);
        ASSERT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kRatingMenu);
    }
    GameObject* find(const char* name) { return h.scene().find(name); }
    std::vector<GameObject*> rows() {
        std::vector<GameObject*> out;
        if (auto list = find("worldScrollList")) {
            for (auto r : list->children()) out.push_back(r);
        }
        return out;
    }
};

TEST_F(WorldTopWindow, ShowsTheWorldTopOfThePlayersDifficultyAndTheirOwnPlaceInBothLanguages) {
    const auto a = support::recordGame(0, 0, 41), b = support::recordGame(0, 0, 42), c = support::recordGame(0, 0, 43);
    afterRecording();
    ASSERT_TRUE(server.start());
    std::vector<const support::RecordedGame*> byScore = {&a, &b, &c};
    std::sort(byScore.begin(), byScore.end(), [](auto x, auto y) { return x->total > y->total; });
    ASSERT_GT(byScore[0]->total, byScore[1]->total);
    ASSERT_GT(byScore[1]->total, byScore[2]->total);
    postAs("Anna", "install-anna-1", *byScore[0]);
    postAs("Борис", "install-boris", *byScore[2]);

    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        support::resetGameState();
        boot(server.url());
        if (lang == 0) {
            // This install's own game, in the middle, sent by the game.
            worldRating::setPlayerName("Ольга");
            int ticket = worldRating::submit(server.tokened(byScore[1]->json, worldRating::installId()));
            ASSERT_TRUE(runPaced([&] { return worldRating::status(ticket).state == worldRating::Send::Ranked; }, 30));
            EXPECT_EQ(worldRating::status(ticket).ranked.rank, 2);
        }
        scenes::registerScenes();
        openMenu(lang);
        auto button = find("FBrating");
        ASSERT_TRUE(button->get<platform::Button>()->interactable) << "a rating host opens the online rating";
        ASSERT_TRUE(h.tap("FBrating"));
        h.step(2);  // the touch goes down, then up
        EXPECT_EQ(textOf(find("worldStatus")), lang ? "Загрузка..." : "Loading...") << "shown before the answer";
        ASSERT_TRUE(runPaced([&] { return rows().size() == 3; }, 10));
        h.run(1.0f);
        EXPECT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kWorldRating);
        EXPECT_EQ(textOf(find("worldTitle")), lang ? "Мировой ТОП" : "World TOP");
        EXPECT_EQ(textOf(find("worldDifficulty")), lang ? "Сложность: Просто" : "Difficulty: Easy");
        auto r = rows();
        const char* names[] = {"Anna", "Ольга", "Борис"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(textOf(r[i]->findChild("worldRank")), std::to_string(i + 1) + ".");
            EXPECT_EQ(textOf(r[i]->findChild("worldName")), names[i]);
            EXPECT_EQ(textOf(r[i]->findChild("worldScore")), scoreText(static_cast<int>(byScore[i]->total)));
            EXPECT_TRUE(platform::view::visible(*r[i]));
        }
        EXPECT_EQ(r[1]->get<platform::Image>()->color, TopListRow::kWhite) << "the player's own row stands out";
        EXPECT_EQ(r[0]->get<platform::Image>()->color, TopListRow::kBlack);
        EXPECT_FALSE(find("worldStatus")->activeSelf());
        EXPECT_EQ(textOf(find("worldOwnPlace")), std::string(lang ? "Ваше место: " : "Your place: ") + "2  (" +
                                                      scoreText(static_cast<int>(byScore[1]->total)) + ")");
        // Back leads to the rating menu.
        h.pressKey(platform::Key::Escape);
        h.run(1.2f);
        EXPECT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kRatingMenu);
    }
}

TEST_F(WorldTopWindow, SaysWhenThereIsNoConnectionOrNoResultYet) {
    enum Server { Down, Real, Fake };
    struct Case {
        const char* name;
        Server server;
        int status;  // the fake's answer
        const char* body;
        const char* says;
    };
    const char* kNoConnection = "No connection.\nTry again later.";
    const char* kEmpty = "{\"entries\":[],\"player\":null}";
    const Case cases[] = {
        {"down", Down, 0, "", kNoConnection},
        {"garbage", Fake, 200, "{\"entries\":[{\"rank\":\"1\"}]} <html>", kNoConnection},
        // An outage is no connection, whatever its body says.
        {"database down", Fake, 503, kEmpty, kNoConnection},
        {"server error", Fake, 500, kEmpty, kNoConnection},
        // A redirect is not the server answering, even towards an empty list.
        {"redirect to an empty list", Fake, 302, kEmpty, kNoConnection},
        {"an empty list, but not a plain 200", Fake, 203, kEmpty, kNoConnection},
        {"empty", Real, 0, "", "No results yet: be the first!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::resetGameState();
        support::LoopbackServer fake;
        fake->Get("/rating/v1/top", [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            if (c.status == 302) res.set_header("Location", "/empty");
            res.set_content(c.body, "application/json");
        });
        fake->Get("/empty", [&](const httplib::Request&, httplib::Response& res) { res.set_content(kEmpty, "application/json"); });
        std::string host = "http://127.0.0.1:" + std::to_string(support::closedPort());
        if (c.server == Real) {
            ASSERT_TRUE(server.start());
            host = server.url();
        } else if (c.server == Fake) {
            fake.start();
            host = fake.url("");
        }
        boot(host);
        scenes::registerScenes();
        openMenu(0);
        ASSERT_TRUE(h.tap("FBrating"));
        h.step(2);  // the touch goes down, then up
        ASSERT_TRUE(runPaced([&] { return worldRating::top().state != worldRating::Top::Loading; }, 20));
        h.step();
        EXPECT_EQ(textOf(find("worldStatus")), c.says);
        EXPECT_TRUE(find("worldStatus")->activeSelf());
        EXPECT_FALSE(find("worldOwnPlace")->activeSelf());
        EXPECT_TRUE(rows().empty());
        server.stop();
    }
}

// A server that takes the connection and never answers holds nothing up:
// the waiting game goes out at the start, the menu comes on time, the top
// window says it is loading, and back leads out of it.
TEST_F(WorldTopWindow, AServerThatNeverAnswersHoldsNothingUp) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 8), 0);  // the kernel takes the connections; nobody reads them
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string host = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    const auto game = support::recordGame(0, 0, 41, {}, support::DealtSeed{41, "dealt-token", false});
    afterRecording();
    h.writeFile(ratingQueueFile::kFileName, game.json + "\n");
    // Time-outs far beyond the test, however slow the machine: nothing answers, ever.
    boot(host, 120000);
    scenes::registerScenes();
    openMenu(0);  // within its few seconds of game time, with the post still out
    EXPECT_EQ(platform::network().pending(), 2u) << "the post, and the menu's ask for seeds";
    ASSERT_TRUE(h.tap("FBrating"));
    h.run(1.2f);
    EXPECT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kWorldRating);
    EXPECT_EQ(textOf(find("worldStatus")), "Loading...");
    h.pressKey(platform::Key::Escape);
    h.run(1.2f);
    EXPECT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kRatingMenu);
    EXPECT_EQ(worldRating::waiting(), 1u) << "still waiting, still kept";
    close(fd);
}

TEST_F(WorldTopWindow, WithoutARatingHostTheOnlineButtonStaysOff) {
    boot("");
    scenes::registerScenes();
    openMenu(0);
    EXPECT_FALSE(find("FBrating")->get<platform::Button>()->interactable);
    EXPECT_EQ(find("worldrating"), nullptr);
    h.tap("FBrating");
    h.run(1.2f);
    EXPECT_EQ(h.scene().find("mainMenu")->get<MenuController>()->numZone, menuZone::kRatingMenu);
}

// The name the world rating shows is asked once, at the first send.
TEST_F(WorldRating, TheNameIsAskedAtTheFirstSendAndKept) {
    ASSERT_TRUE(server.start());
    boot(server.url());
    nextGameOnADealtSeed();
    autoplay();
    int asked = 0;
    bool ranked = runPaced([&] {
        auto prompt = h.scene().find("namePrompt");
        if (prompt && prompt->activeSelf()) {
            ++asked;
            // Typed before the built-in player would take the offered name.
            EXPECT_EQ(textOf(h.scene().find("nameField")), "Player|");
            EXPECT_TRUE(h.engine().app.wantsText) << "the phone's keyboard is asked for";
            // A Latin "a" by mistake, taken back, then the Cyrillic one.
            h.engine().input.textEvent("Ольгa\x1b");
            h.step();
            h.pressKey(platform::Key::Backspace);
            h.step();
            h.engine().input.textEvent("а");
            h.step();
            EXPECT_EQ(textOf(h.scene().find("nameField")), "Ольга|");
            h.pressKey(platform::Key::Return);
        }
        return platform::log::contains("rating: ranked") && h.engine().sceneIndex() == game::scene::kMenu;
    }, 1500);
    ASSERT_TRUE(ranked) << server.log();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(h.engine().app.wantsText);
    EXPECT_EQ(worldRating::playerName(), "Ольга");
    auto list = rating::readTop(top(2)->body);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].name, "Ольга");
    platform::worker::finish();
    EXPECT_EQ(h.readFile(ratingPlayerFile::kFileName), worldRating::installId() + "\nОльга\n");
}

TEST(NamePromptTyping, TypedCharactersBackspacesAndTheLimit) {
    struct Case {
        const char* name;
        std::string before, typed;
        int backspaces;
        std::string after;
    };
    const Case cases[] = {
        {"typed", "", "Anna", 0, "Anna"},
        {"backspace a Cyrillic letter", "Ольга", "", 1, "Ольг"},
        {"backspace then type", "Ann", "e", 1, "Ane"},
        {"more backspaces than letters", "ab", "", 5, ""},
        {"controls dropped", "", "a\x1b[31m\tb\x7f", 0, "a[31mb"},
        {"invisible marks dropped", "", "a\xe2\x80\xae" "b\xe2\x80\x8b", 0, "ab"},
        {"sixteen at most", "ИгрокИгрокИгрок", "ИЙК", 0, "ИгрокИгрокИгрокИ"},
        {"spaces kept", "a", " b", 0, "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(NamePrompt::edited(c.before, c.typed, c.backspaces), c.after) << c.name;
}

// The one name rule over the shared table of names: what it refuses and the
// spelling it keeps (the server's test posts the same names).
TEST(NameRule, TheNameTableIsTheRule) {
    for (const auto& c : support::nameCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rating::nameFault(c.name), c.fault);
        EXPECT_EQ(rating::nameError(c.name).empty(), c.fault == rating::NameFault::None);
        if (c.fault == rating::NameFault::None) {
            const std::string kept = c.normal.empty() ? c.name : c.normal;
            EXPECT_EQ(rating::normalName(c.name), kept);
            EXPECT_EQ(rating::normalName(kept), kept) << "NFC twice is NFC";
        }
    }
}

// The prompt refuses what the server would, and says why in the player's
// language: a character no name may hold there is never typed, nor a 17th;
// a name of spaces keeps the prompt open until it is mended or the back key
// leaves (the offered name).
TEST_F(WorldRating, TheNamePromptRefusesWhatTheServerWouldAndSaysWhy) {
    using F = rating::NameFault;
    auto whyFor = [](F f, int lang) -> std::string {
        using namespace textTables::ratingText;
        switch (f) {
            case F::None:
            case F::Empty: return "";
            case F::TooLong: return textTables::rating(NameTooLong, lang);
            case F::OnlySpaces: return textTables::rating(NameSpaces, lang);
            case F::LooseMark: return textTables::rating(NameMark, lang);
            default: return textTables::rating(NameNotShown, lang);
        }
    };
    boot("");
    h.engine().loadSceneNow(game::scene::kTable);
    h.run(1);
    auto* prompt = h.scene().find("namePrompt")->get<NamePrompt>();
    auto* why = h.scene().find("nameWhy");
    for (int lang : {0, 1}) {
        GameRecord::get().settings.isLang = lang;
        for (const auto& c : support::nameCases()) {
            SCOPED_TRACE(std::string(c.what) + (lang ? " (ru)" : ""));
            worldRating::reset();
            worldRating::start();
            std::string got = "<not kept>";
            prompt->ask([&] { got = worldRating::playerName(); });
            h.step();
            // As a phone's keyboard types, the whole name at once.
            h.engine().input.textReplaced(c.name);
            h.step();
            const bool staysOpen = c.fault == F::OnlySpaces;
            EXPECT_EQ(why->activeSelf() ? textOf(why) : "", staysOpen ? "" : whyFor(c.fault, lang)) << "as it is typed";
            if (why->activeSelf()) {
                EXPECT_TRUE(platform::view::visible(*why));
            }
            h.pressKey(platform::Key::Return);
            h.step();
            EXPECT_EQ(prompt->open(), staysOpen);
            if (staysOpen) {
                EXPECT_EQ(textOf(why), whyFor(c.fault, lang));
                h.pressKey(platform::Key::Escape);
                h.step();
                EXPECT_FALSE(prompt->open());
                EXPECT_EQ(got, "Player");
            } else if (c.fault == F::None) {
                EXPECT_EQ(got, c.normal.empty() ? c.name : c.normal);
            } else if (c.fault == F::Empty) {
                EXPECT_EQ(got, "Player");
            } else {
                // What was left once the refused characters were not typed.
                EXPECT_NE(got, c.name);
            }
            EXPECT_EQ(rating::nameFault(got), F::None) << got;
        }
    }
}

// A page's text box (a phone's keyboard types there) hands the whole name
// after each edit; its "done" comes as Return, in the same frame. The front
// end learns where to put the box: over the prompt's field.
TEST_F(WorldRating, ThePagesTextBoxReplacesTheNameAndStandsOverTheField) {
    struct Case {
        const char* name;
        std::vector<std::string> edits;  // the box's whole text, edit after edit
        std::string kept;
    };
    const Case cases[] = {
        {"typed and taken back", {"О", "Ол", "Ольгб", "Ольг", "Ольга"}, "Ольга"},
        {"cleared: the offered name", {"A", ""}, "Player"},
        {"controls and the limit", {"a\tb\x1b" "cdefghijklmnopqrstu"}, "abcdefghijklmnop"},
        {"no edit at all", {}, "Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::resetGameState();
        worldRating::reset();
        boot("");
        h.engine().loadSceneNow(game::scene::kTable);
        h.run(1);
        auto* prompt = h.scene().find("namePrompt")->get<NamePrompt>();
        std::string got;
        prompt->ask([&] { got = worldRating::playerName(); });
        h.step();
        auto& app = h.engine().app;
        ASSERT_TRUE(app.wantsText);
        // The field's box, in window pixels from the top left.
        auto* field = h.scene().find("nameFieldBox");
        auto c0 = platform::view::screenPositionOf(*field);
        const float s = platform::view::canvasScale();
        EXPECT_NEAR(app.textArea.left + app.textArea.width / 2, c0.x, 0.5f);
        EXPECT_NEAR(app.textArea.top + app.textArea.height / 2, app.screenHeight - c0.y, 0.5f);
        EXPECT_NEAR(app.textArea.width, 500 * s, 0.5f);
        EXPECT_NEAR(app.textArea.height, 90 * s, 0.5f);
        for (size_t i = 0; i < c.edits.size(); ++i) {
            h.engine().input.textReplaced(c.edits[i]);
            if (i + 1 == c.edits.size()) h.engine().input.keyEvent(platform::Key::Return, true);  // "done" with the last edit
            h.step();
        }
        if (c.edits.empty()) h.pressKey(platform::Key::Return);
        h.engine().input.keyEvent(platform::Key::Return, false);
        h.step();
        EXPECT_FALSE(prompt->open());
        EXPECT_FALSE(app.wantsText);
        EXPECT_EQ(got, c.kept);
    }
}

}  // namespace

namespace {

// The winner screen has no send of its own today: with a world rating it
// gets "Send Result in Top" under Continue once the bonus is booked (the
// replay's total holds it), and the popup's place moves below it. What the
// send comes to, in either language and window, stands clear of the buttons.
TEST_F(WorldRating, TheWinnerScreenOffersTheSendUnderContinueOnceTheBonusIsBooked) {
    struct Case {
        bool host;
        int status;  // the fake rating's answer
        int lang;
        int width, height;
        const char* said;
    };
    const Case cases[] = {
        {false, 201, 0, 540, 960, ""},
        {true, 201, 0, 540, 960, "In the world TOP! Place: 3"},
        {true, 201, 1, 390, 844, "В мировом ТОП! Место: 3"},
        {true, 503, 0, 390, 844, "No connection: the result will be sent later"},
        {true, 503, 1, 540, 960, "Нет связи: результат отправится позже"},
        {true, 422, 0, 390, 844, "The world TOP did not accept this result"},
        {true, 422, 1, 540, 960, "Мировой ТОП не принял этот результат"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        support::LoopbackServer fake;
        fake->Post("/rating/v1/games", [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.status == 201 ? "{\"score\":300,\"rank\":3}" : "{\"error\":\"no\"}", "application/json");
        });
        fake.start();
        support::resetGameState();
        worldRating::reset();
        boot(c.host ? fake.url("") : "");
        worldRating::setPlayerName("Anna");
        GameRecord::get().settings.isSound = false;
        GameRecord::get().settings.isLang = c.lang;
        h.engine().app.screenWidth = c.width;
        h.engine().app.screenHeight = c.height;
        // A game on a seed the server dealt, as the menu starts it.
        replayRecorder::useToken("dealt-token", false);
        h.engine().loadSceneNow(game::scene::kTable);
        h.run(3);
        auto winner = h.scene().find("winner");
        auto send = h.scene().find("winnerSend");
        ASSERT_TRUE(winner && send);
        winner->setActive(true);
        winner->get<WinnerScreen>()->setWin();
        h.step();
        EXPECT_FALSE(platform::view::visible(*send)) << "not before the way on opens";
        h.run(1.0f);
        EXPECT_EQ(platform::view::visible(*send), c.host);
        if (!c.host) continue;
        EXPECT_EQ(textOf(send), c.lang ? "Отправить в ТОП" : "Send Result in Top");
        EXPECT_EQ(h.scene().find("winnerPopupSpot")->localPosition().y, WinnerScreen::kPopupBelowSendY);
        ASSERT_TRUE(h.tap("winnerSend"));
        std::string said;
        bool clear = true;
        bool menu = runPaced([&] {
            if (auto text = h.scene().find("winnerBusyText"); text && text->activeInHierarchy()) {
                said = textOf(text);
                for (const char* button : {"Continue", "winnerSend"})
                    clear = clear && !screenBox(text).overlaps(screenBox(h.scene().find(button)));
                clear = clear && !screenBox(h.scene().find("winnerBusyPanel")).overlaps(screenBox(h.scene().find("winnerSend")));
            }
            return h.engine().sceneIndex() == game::scene::kMenu;
        }, 20);
        EXPECT_TRUE(menu);
        EXPECT_EQ(said, c.said);
        EXPECT_TRUE(clear) << "the busy overlay's text or panel over a button";
        fake->stop();
    }
    h.engine().app.screenWidth = 540;
    h.engine().app.screenHeight = 960;
}

}  // namespace

namespace {

// The built-in player on the winner screen waits for the event it needs,
// not for a stretch of time: where "Send Result in Top" will show it waits
// for it however long the screen takes (here the game clock runs at half the
// wall clock's pace, and the bonus is booked 10 s into the screen with the
// sound on) and sends the game; where none will show, it takes Continue.
TEST_F(WorldRating, TheBuiltInPlayerWaitsForTheWinnersSendAndUsesItWhereOneShows) {
    struct Case {
        const char* what;
        bool host, continued;
        int sent;
    } cases[] = {
        {"a rating host, a whole game", true, false, 1},
        {"no rating host", false, false, 0},
        {"a continued game: nothing to send", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int posts = 0;
        support::LoopbackServer fake;
        fake->Post("/rating/v1/games", [&posts](const httplib::Request&, httplib::Response& res) {
            ++posts;
            res.status = 201;
            res.set_content("{\"score\":300,\"rank\":3}", "application/json");
        });
        fake.start();
        support::resetGameState();
        worldRating::reset();
        boot(c.host ? fake.url("") : "");
        auto& b = GameRecord::get();
        b.settings.isSound = true;
        b.run.blockTopSend = c.continued;
        replayRecorder::useToken("dealt-token", false);  // a seed the server dealt, as the menu gives it
        app::installAutoplay();
        h.engine().loadSceneNow(game::scene::kTable);
        h.step();
        auto winner = h.scene().find("winner");
        ASSERT_TRUE(winner);
        winner->setActive(true);
        winner->get<WinnerScreen>()->setWin();
        h.engine().timeScale = 0.5f;
        bool sendSeen = false;
        bool menu = runPaced([&] {
            if (auto send = h.scene().find("winnerSend")) sendSeen = sendSeen || platform::view::visible(*send);
            return h.engine().sceneIndex() == game::scene::kMenu;
        }, 90);
        h.engine().timeScale = 1;
        ASSERT_TRUE(menu) << "the built-in player leaves the winner screen";
        EXPECT_EQ(sendSeen, c.sent == 1) << "the send button shows exactly where a game can be sent";
        EXPECT_EQ(posts, c.sent);
        if (c.sent) EXPECT_TRUE(platform::log::contains("rating: ranked"));
        fake->stop();
    }
}

// A continued game has no replay: not even the one of the whole game that
// ended before it in the same run (which the recorder used to keep).
TEST(ContinuedGame, HasNoReplayToSendEvenAfterAWholeGameEnded) {
    support::Harness h;
    auto& b = GameRecord::get();
    game::BuildSettings::get().ratingHost = "http://127.0.0.1:9";
    replayRecorder::useToken("dealt-token", false);
    replayRecorder::beginGame(b);
    replayRecorder::strike(90, 5);
    replayRecorder::finishGame(120);
    ASSERT_FALSE(replayRecorder::finished().empty());
    EXPECT_TRUE(worldSend::offered());
    b.run.blockTopSend = true;
    EXPECT_FALSE(worldSend::offered()) << "the menu marks a continued game";
    b.run.blockTopSend = false;

    replayRecorder::dropGame();  // the next game is a continued one
    EXPECT_TRUE(replayRecorder::finished().empty());
    EXPECT_FALSE(worldSend::offered());
    replayRecorder::beginGame(b);
    EXPECT_TRUE(replayRecorder::finished().empty()) << "a new game's replay is its own, once it ends";
    game::BuildSettings::get().ratingHost.clear();
    EXPECT_FALSE(worldSend::offered()) << "no host, nothing offered";
}

}  // namespace
