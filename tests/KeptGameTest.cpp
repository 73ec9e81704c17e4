// A game left by a way out the player did not choose: a running shot is
// played out at once, the game at rest is saved with its replay beside it,
// and Continue plays that replay again up to where it was left, so the
// continued game is the same game, recorded whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include "app/Autoplay.h"
#include "app/GameKeeper.h"
#include "app/ReplayPlayer.h"
#include "app/TablePlayer.h"
#include "game/GameRecord.h"
#include "game/RatingWire.h"
#include "game/Replay.h"
#include "game/ReplayRecorder.h"
#include "game/SavedReplayFile.h"
#include "game/SceneIds.h"
#include "menu/MenuController.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/GameProcess.h"
#include "support/GameReset.h"
#include "support/Harness.h"
#include "support/RatingServerProcess.h"
#include "table/TableController.h"

namespace {

using app::TablePlayer;

std::vector<platform::Vec2> ballPlaces() {
    std::vector<platform::Vec2> out;
    for (auto o : TablePlayer::table()->balls) out.push_back(o ? o->position().xy() : platform::Vec2{});
    return out;
}

bool tableWaitsForAStrike() {
    auto t = TablePlayer::table();
    return t && TablePlayer::readyToStrike(*t);
}

class KeptGame : public ::testing::Test {
protected:
    void SetUp() override {
        scenes::registerScenes();
        platform::random::seed(7);
    }
    // At the table of a new game, ready for its first strike.
    void newGame() {
        h.engine().loadSceneNow(game::scene::kTable);
        ASSERT_TRUE(h.runUntil(tableWaitsForAStrike, 10));
    }
    void strike(float angle, float power) {
        auto t = TablePlayer::table();
        t->myCue->setAngle(angle);
        t->setShoot(power);
    }
    // A new process: a fresh record, the menu, Continue, the table once it can be played.
    void continueInANewProcess() {
        support::resetGameState();
        h.engine().loadSceneNow(game::scene::kMenu);
        h.run(1.2f);
        ASSERT_TRUE(GameRecord::get().game.onContinue) << "Continue is offered";
        h.scene().find("mainMenu")->get<MenuController>()->startContGame();
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable && tableWaitsForAStrike(); },
                               30));
    }
    support::Harness h;
};

TEST_F(KeptGame, AnExitDuringAShotPlaysItOutAndTheContinuedGameIsTheSameGame) {
    newGame();
    strike(93.5f, 6);
    h.step(10);
    ASSERT_TRUE(GameRecord::get().holds.onShoot) << "the balls still roll";
    app::gameKeeper::keepOnLeave();

    auto& b = GameRecord::get();
    EXPECT_FALSE(b.holds.onShoot) << "the shot was played out";
    const auto places = ballPlaces();
    const int score = b.game.myScore;
    const int shots = b.level.numShoot;
    EXPECT_EQ(shots, 1);
    auto save = platform::format::split(h.readFile("gamedata_v3.svd"), '&');
    ASSERT_EQ(save.size(), 50u) << "the saved game's format is the one it always was";
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(platform::format::parseReal(save[i]).value_or(1e9f), places[i].x, 0.01f) << "ball " << i;
        EXPECT_NEAR(platform::format::parseReal(save[7 + i]).value_or(1e9f), places[i].y, 0.01f) << "ball " << i;
    }
    EXPECT_EQ(save[24], std::to_string(score));
    auto kept = replay::read(platform::format::trim(h.readFile(savedReplayFile::kFileName)));
    ASSERT_TRUE(kept.replay) << kept.error;
    EXPECT_EQ(kept.replay->moves.size(), 1u);
    EXPECT_EQ(kept.replay->score, score);

    continueInANewProcess();
    EXPECT_EQ(ballPlaces(), places) << "the very places, not seven digits of them";
    EXPECT_EQ(b.game.myScore, score);
    EXPECT_EQ(b.level.numShoot, shots);
    EXPECT_TRUE(replayRecorder::recording()) << "the continued game goes on with its replay";
    EXPECT_EQ(replayRecorder::current().moves.size(), 1u);
    EXPECT_FALSE(b.run.blockTopSend) << "its result may be sent";
    EXPECT_EQ(h.readFile(savedReplayFile::kFileName), "0\n") << "a saved game is continued once";

    // Played to its end, the continued game's replay is one game the replay player scores the same.
    app::installAutoplay();
    ASSERT_TRUE(h.runUntil([] { return !replayRecorder::finished().empty(); }, 4 * 3600));
    const long long total = GameRecord::get().game.myScore;
    auto whole = replay::read(replayRecorder::finished());
    ASSERT_TRUE(whole.replay) << whole.error;
    EXPECT_FALSE(whole.replay->continued);
    auto played = app::playReplay(*whole.replay);
    ASSERT_TRUE(played.played) << played.error;
    EXPECT_EQ(played.total, total);
}
}  // namespace

namespace {

// Pause -> Main Menu with a game in play asks first, in the player's language;
// No keeps the game, Yes gives it up, a save an exit left of it included.
TEST_F(KeptGame, MainMenuAsksBeforeAGameIsGivenUp) {
    struct Case {
        int language;
        const char* question;
        const char* yes;
        const char* no;
    };
    for (const Case& c : {Case{0, "Leave without saving?", "Yes", "No"}, Case{1, "Выйти без сохранения?", "Да", "Нет"}}) {
        SCOPED_TRACE(c.question);
        support::resetGameState();
        GameRecord::get().settings.isLang = c.language;
        newGame();
        strike(90, 4);
        ASSERT_TRUE(h.runUntil(tableWaitsForAStrike, 30));
        app::gameKeeper::keepOnLeave();  // a hidden page kept the game; the player came back
        ASSERT_NE(h.readFile("gamedata_v3.svd"), "0\n");

        h.pressKey(platform::Key::Escape);
        h.step(2);
        ASSERT_TRUE(h.scene().find("pauseMenu")->activeSelf());
        ASSERT_TRUE(h.tap("MainMenu"));
        h.step(3);
        auto question = h.scene().find("leaveQuestion");
        ASSERT_TRUE(question->activeInHierarchy());
        EXPECT_EQ(h.scene().find("Line_LeaveWithoutSaving")->get<platform::Text>()->text, c.question);
        EXPECT_EQ(h.scene().find("LeaveYes")->get<platform::Text>()->text, c.yes);
        EXPECT_EQ(h.scene().find("LeaveNo")->get<platform::Text>()->text, c.no);

        ASSERT_TRUE(h.tap("LeaveNo"));
        h.step(3);
        EXPECT_FALSE(question->activeInHierarchy());
        EXPECT_TRUE(h.scene().find("pauseMenu")->activeSelf()) << "No: back to the pause window";
        EXPECT_EQ(h.engine().sceneIndex(), game::scene::kTable);

        ASSERT_TRUE(h.tap("MainMenu"));
        h.step(3);
        ASSERT_TRUE(h.tap("LeaveYes"));
        h.run(1.5f);
        EXPECT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
        EXPECT_EQ(h.readFile("gamedata_v3.svd"), "0\n") << "Yes: nothing to continue";
        EXPECT_FALSE(GameRecord::get().game.onContinue);
    }
}

}  // namespace

namespace {

// Waits for a text in a file the game writes (its log, a data file); false if
// the game ended first or it never came.
bool waitForLog(pid_t pid, const std::string& logFile, const std::string& what) {
    for (int i = 0; i < 12000; ++i) {
        if (support::readWhole(logFile).find(what) != std::string::npos) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A desktop session ends (SIGTERM) after a shot of a new game on a seed the
// server dealt: the game is kept with its replay and token, the next start
// continues it with the balls where they rested, and the continued game,
// played to its end, is sent and ranked by the real rating server (which
// takes only its own tokens) as one game.
TEST(KeptGameProcess, SigtermAfterAShotKeepsTheGameAndTheContinuedGameIsRanked) {
    support::Harness h;
    const std::string data = h.dataDir() + "/data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(h.dataDir() + "/server");
    // Hard, where a game is lost soon, with the sound off.
    h.writeFile("data/vardata_v3.svd", "2&0&False&False&0&0&False&0&0&0\n");
    support::RatingServerProcess server{h.dataDir() + "/server"};
    ASSERT_TRUE(server.start());
    auto spawn = [&](const std::string& seed, const std::string& log) {
        support::Spawn s;
        s.args = {"--headless", "--fast", "--autoplay", "--verbose", "--seed", seed,
                  "--data-dir", data, "--rating-host", server.url()};
        s.outputFile = log;
        return support::spawnGame(s);
    };

    // A visit of the menu, ended once the server has dealt seeds into the data folder.
    {
        support::Spawn s;
        s.args = {"--headless", "--data-dir", data, "--rating-host", server.url()};
        s.outputFile = h.dataDir() + "/deal.log";
        pid_t deal = support::spawnGame(s);
        ASSERT_GT(deal, 0);
        ASSERT_TRUE(waitForLog(deal, data + "/rating-seeds.txt", "\n")) << support::readWhole(s.outputFile);
        ::kill(deal, SIGTERM);
        support::waitGame(deal);
    }

    const std::string firstLog = h.dataDir() + "/first.log";
    pid_t first = spawn("5", firstLog);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitForLog(first, firstLog, "strike ")) << support::readWhole(firstLog);
    ::kill(first, SIGTERM);
    auto ended = support::waitGame(first);
    EXPECT_TRUE(ended.exited && ended.code == 0) << support::readWhole(firstLog);
    EXPECT_NE(support::readWhole(firstLog).find("the game is kept for the next start"), std::string::npos)
        << support::readWhole(firstLog);
    auto save = platform::format::split(support::readWhole(data + "/gamedata_v3.svd"), '&');
    ASSERT_EQ(save.size(), 50u);
    const int shots = platform::format::parseInt(save[19]).value_or(0);
    EXPECT_GE(shots, 1);
    auto kept = replay::read(platform::format::trim(support::readWhole(data + "/" + savedReplayFile::kFileName)));
    ASSERT_TRUE(kept.replay) << kept.error;
    EXPECT_GE(kept.replay->moves.size(), static_cast<size_t>(shots));
    EXPECT_EQ(std::to_string(kept.replay->score), save[24]) << "the replay is the saved game's";
    EXPECT_FALSE(kept.replay->token.empty()) << "the dealt seed's token is kept with it";

    // The next start: the built-in player continues the saved game and plays it to its end.
    const std::string nextLog = h.dataDir() + "/next.log";
    pid_t next = spawn("6", nextLog);
    ASSERT_GT(next, 0);
    bool ranked = waitForLog(next, nextLog, "rating: ranked");
    ::kill(next, SIGTERM);
    support::waitGame(next);
    const std::string said = support::readWhole(nextLog);
    ASSERT_TRUE(ranked) << said << server.log();
    EXPECT_NE(said.find("continued game played again to where it was left"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be played again"), std::string::npos) << said;
    EXPECT_EQ(support::occurrences(said, "rating: ranked"), 1);

    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get("/rating/v1/top?difficulty=" + std::to_string(kept.replay->difficulty));
    ASSERT_TRUE(res);
    auto list = rating::readTop(res->body);
    ASSERT_TRUE(list) << res->body;
    ASSERT_EQ(list->entries.size(), 1u) << "the continued game, as one game";
    EXPECT_GT(list->entries[0].score, 0);
}

}  // namespace
