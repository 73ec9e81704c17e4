// Games recorded by the built-in player, played again by the replay player:
// the same total, level by level, whatever the frame times of the recording
// run; and replays the game did not record are refused.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/Autoplay.h"
#include "app/ReplayPlayer.h"
#include "game/BuildSettings.h"
#include "game/GameRecord.h"
#include "game/Replay.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "support/RecordedGames.h"
#include "table/TableController.h"

namespace {

using Recorded = support::RecordedGame;
using support::recordGame;

app::ReplayOutcome playBack(const std::string& json) {
    support::Harness h;  // a data directory of its own
    auto read = replay::read(json);
    EXPECT_TRUE(read.replay) << read.error;
    if (!read.replay) return {};
    return app::playReplay(*read.replay);
}

void expectSameGame(const Recorded& rec, const app::ReplayOutcome& out) {
    ASSERT_TRUE(out.played) << out.error;
    EXPECT_EQ(out.total, rec.total);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(out.levelScores[static_cast<size_t>(i)], rec.stat[static_cast<size_t>(i)]) << "level " << i;
    EXPECT_EQ(out.winBonus, rec.stat[10]);
    EXPECT_EQ(out.strikes, rec.shots);
    EXPECT_EQ(out.recorded, rec.json) << "the table recorded the very same game again";
}

struct GameCase {
    int difficulty;
    int bonusType;
    std::uint64_t seed;
};

class ReplayPlayback : public ::testing::TestWithParam<GameCase> {};

TEST_P(ReplayPlayback, AnAutoplayGamePlaysBackToItsTotal) {
    auto c = GetParam();
    Recorded rec = recordGame(c.difficulty, c.bonusType, c.seed);
    ASSERT_FALSE(rec.json.empty());
    EXPECT_GT(rec.shots, 0);
    auto r = replay::read(rec.json);
    ASSERT_TRUE(r.replay) << r.error;
    EXPECT_EQ(r.replay->score, rec.total);
    EXPECT_EQ(r.replay->difficulty, c.difficulty);
    EXPECT_EQ(r.replay->bonusType, c.bonusType);
    expectSameGame(rec, playBack(rec.json));
}

TEST_P(ReplayPlayback, AGameOfJitteredFramesPlaysBackToItsTotal) {
    auto c = GetParam();
    // A real window's frames: mostly near 60 Hz, some fast, now and then a
    // stall far beyond what the physics catches up on in one frame.
    std::mt19937 rng(static_cast<unsigned>(c.seed) * 7919u + 1);
    auto frames = [rng]() mutable {
        int k = static_cast<int>(rng() % 100);
        if (k < 3) return 0.05f + static_cast<float>(rng() % 1000) * 0.0003f;  // 50 to 350 ms
        if (k < 20) return 0.002f + static_cast<float>(rng() % 1000) * 0.00001f;  // 2 to 12 ms
        return 0.012f + static_cast<float>(rng() % 1000) * 0.00001f;  // 12 to 22 ms
    };
    Recorded rec = recordGame(c.difficulty, c.bonusType, c.seed, frames);
    ASSERT_FALSE(rec.json.empty());
    expectSameGame(rec, playBack(rec.json));
}

INSTANTIATE_TEST_SUITE_P(Games, ReplayPlayback,
                         ::testing::Values(GameCase{2, 0, 120}, GameCase{0, 0, 11}, GameCase{1, 3, 12},
                                           GameCase{2, 1, 13}, GameCase{0, 3, 14}, GameCase{2, 2, 15}),
                         [](const auto& info) {
                             return "difficulty" + std::to_string(info.param.difficulty) + "_type" +
                                    std::to_string(info.param.bonusType) + "_seed" + std::to_string(info.param.seed);
                         });

TEST(ReplaySize, TheLongestAutoplayGamesStayUnderTheBound) {
    // Easy games last longest: every level is won and each costs strikes.
    size_t longest = 0;
    int most = 0;
    for (std::uint64_t seed : {21u, 22u, 23u, 24u}) {
        Recorded rec = recordGame(0, 0, seed);
        longest = std::max(longest, rec.json.size());
        most = std::max(most, rec.shots);
    }
    EXPECT_GT(most, 20);
    EXPECT_LE(longest, replay::kMaxBytes) << most << " strikes";
    // A game of kMaxMoves strikes of the widest form is the bound's own test (ReplayFormat).
    RecordProperty("longest_replay_bytes", static_cast<int>(longest));
}

// A recorded game to change in the refusal cases.
const Recorded& sampleGame() {
    static Recorded rec = recordGame(1, 0, 31);
    return rec;
}

TEST(ReplayRefusal, ReplaysTheGameDidNotRecordAreRefusedOrScoreOtherwise) {
    const Recorded& rec = sampleGame();
    auto base = replay::read(rec.json);
    ASSERT_TRUE(base.replay) << base.error;
    struct Case {
        const char* what;
        void (*change)(replay::Replay&);
        const char* error;  // empty: plays, to another total
    };
    const Case cases[] = {
        {"continued game", [](replay::Replay& r) { r.continued = true; }, "continued"},
        {"other version", [](replay::Replay& r) { r.version = "0.1"; }, "version"},
        {"hard's help on easy", [](replay::Replay& r) { r.difficulty = 0; }, "aim help"},
        {"other level types", [](replay::Replay& r) { r.levelTypes[0] = r.levelTypes[0] == 1 ? 2 : 1; }, "level types"},
        {"last strike dropped", [](replay::Replay& r) { r.moves.pop_back(); }, "ends before the game"},
        {"a strike added", [](replay::Replay& r) { r.moves.push_back(replay::Strike::of(90, 5)); }, "moves left"},
        // The spare-ball offer never opens: no point of a game can take one.
        {"a video ball mid-game",
         [](replay::Replay& r) { r.moves.insert(r.moves.begin() + 1, replay::VideoBall{}); }, "none were offered"},
        {"only a video ball", [](replay::Replay& r) { r.moves = {replay::VideoBall{}}; }, "none were offered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replay::Replay r = *base.replay;
        c.change(r);
        support::Harness h;
        auto out = app::playReplay(r);
        if (*c.error) {
            EXPECT_FALSE(out.played);
            EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
        } else {
            EXPECT_FALSE(out.played && out.total == rec.total && out.strikes == rec.shots) << out.error;
        }
    }
}

TEST(ReplayRefusal, AChangedStrikeIsAnotherGame) {
    const Recorded& rec = sampleGame();
    auto r = *replay::read(rec.json).replay;
    // The break a little harder: every ball after it rolls elsewhere.
    auto& first = std::get<replay::Strike>(r.moves[0]);
    first = replay::Strike::of(first.angle() + 3.0f, first.power());
    support::Harness h;
    auto out = app::playReplay(r);
    EXPECT_FALSE(out.played && out.total == rec.total && out.recorded == rec.json) << out.error;
}

TEST(ReplayRecording, AContinuedGameRecordsNothing) {
    struct Case {
        bool continued;
        size_t moves;
    };
    for (auto c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.continued ? "continued" : "new");
        support::Harness h;
        scenes::registerScenes();
        auto& b = GameRecord::get();
        b.saveGame();  // a snapshot to continue from
        b.game.onContinue = c.continued;
        h.engine().loadSceneNow(game::scene::kTable);
        EXPECT_EQ(replayRecorder::recording(), !c.continued);
        h.run(4);
        TableController* table = nullptr;
        for (auto& o : h.scene().objects())
            if (auto t = o->get<TableController>()) table = t;
        ASSERT_NE(table, nullptr);
        table->setShoot(5);
        EXPECT_EQ(replayRecorder::current().moves.size(), c.moves);
        table->setGameOver();
        EXPECT_EQ(replayRecorder::finished().empty(), c.continued);
    }
}

// A dealt seed's token and daily flag go into that game's replay and the
// replay player records them again; the next game, dealt nothing, is offline.
TEST(ReplayRecording, ADealtTokenGoesIntoItsGameOnly) {
    Recorded rec = recordGame(1, 0, 5, {}, support::DealtSeed{987654321987654321ULL, "v1.abc-_9", true});
    auto r = replay::read(rec.json);
    ASSERT_TRUE(r.replay) << r.error;
    EXPECT_EQ(r.replay->seed, 987654321987654321ULL);
    EXPECT_EQ(r.replay->token, "v1.abc-_9");
    EXPECT_TRUE(r.replay->daily);
    expectSameGame(rec, playBack(rec.json));

    support::Harness h;
    replayRecorder::useSeed(3);
    replayRecorder::useToken("v1.once", true);
    replayRecorder::beginGame(GameRecord::get());
    EXPECT_EQ(replayRecorder::current().token, "v1.once");
    replayRecorder::beginGame(GameRecord::get());
    EXPECT_EQ(replayRecorder::current().token, "");
    EXPECT_FALSE(replayRecorder::current().daily);
}

}  // namespace
