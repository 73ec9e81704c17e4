// `sixpockets --play-replay FILE`: the game binary plays a replay to the
// scores the replay player gives in-process, in a scratch folder of its own
// (the player's saved game stays as it was), and refuses what is no replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ReplayPlayer.h"
#include "game/Replay.h"
#include "app/CommandLine.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "support/RecordedGames.h"

namespace {

namespace fs = std::filesystem;

// A temporary directory that lasts as long as the object. Pass it by reference: a copy would hold
// the same path, and its destructor would delete the directory while the original still needs it.
struct Folder {
    std::string path;
    Folder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/sixpockets-replay-cmd-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        fs::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // another process gets the path.
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
};

// The player's data folder, with a game saved in it.
constexpr const char* kSaved = "gamedata_v3.svd";
constexpr const char* kSavedLine = "a saved game the replay must not clear\n";

struct GameRun {
    int code;
    std::string output;
};
// Runs the game as a separate process with its data folder pointed at the scratch one; runGame
// fills r.output and returns the exit code.
GameRun play(const std::string& file, const Folder& data) {
    GameRun r;
    r.code = support::runGame("--play-replay " + file + " --data-dir " + data.path, r.output);
    return r;
}

void expectUntouched(const Folder& data) {
    EXPECT_EQ(support::readWhole(data.path + "/" + kSaved), kSavedLine);
    // The iterator does not descend, so this counts direct entries: one means the run added
    // nothing beside the saved game.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path), fs::directory_iterator{}), 1);
}

TEST(ReplayCommand, TheCommandLineNamesTheFile) {
    app::CommandLine c;
    std::string err;
    ASSERT_TRUE(app::CommandLine::parse({"--play-replay", "game.json"}, c, err)) << err;
    EXPECT_EQ(c.playReplay, "game.json");
    EXPECT_FALSE(app::CommandLine::parse({"--play-replay"}, c, err));
    EXPECT_NE(err.find("--play-replay"), std::string::npos) << err;
}

TEST(ReplayCommand, PlaysAReplayToTheReplayPlayersScoresAndLeavesThePlayersFilesAlone) {
    auto rec = support::recordGame(1, 0, 31);
    ASSERT_FALSE(rec.json.empty());
    app::ReplayOutcome expected;
    {
        // The in-process run ends with this block, before the game process starts.
        support::Harness h;
        expected = app::playReplay(*replay::read(rec.json).replay);
    }
    ASSERT_TRUE(expected.played) << expected.error;

    // Two folders, since a replay file written into data would make expectUntouched count two
    // entries.
    Folder files, data;
    data.write(kSaved, kSavedLine);
    GameRun r = play(files.write("game.json", rec.json + "\n"), data);
    EXPECT_EQ(r.code, 0) << r.output;
    std::string levels;
    // Levels sit at indices 1 to 7; slot 0 is skipped.
    for (int i = 1; i <= 7; ++i) levels += (i > 1 ? "," : "") + std::to_string(expected.levelScores[static_cast<size_t>(i)]);
    // The whole output is compared, final newline included, so an extra line printed by the game
    // fails the test.
    EXPECT_EQ(r.output, "replay played: {\"levels\":[" + levels + "],\"winBonus\":" + std::to_string(expected.winBonus) +
                            ",\"total\":" + std::to_string(expected.total) + ",\"strikes\":" +
                            std::to_string(expected.strikes) + ",\"sameReplay\":true}\n");
    // Ties both players to the recording; without it they could agree on a wrong total.
    EXPECT_EQ(expected.total, rec.total);
    expectUntouched(data);
}

TEST(ReplayCommand, RefusesWhatIsNoPlayableReplay) {
    auto rec = support::recordGame(1, 0, 31);
    ASSERT_FALSE(rec.json.empty());
    auto continued = *replay::read(rec.json).replay;
    continued.continued = true;
    auto cutShort = *replay::read(rec.json).replay;
    // The file stays well formed, but its moves run out before the game is over.
    cutShort.moves.pop_back();
    auto truncated = rec.json.substr(0, rec.json.size() / 2);
    struct Case {
        const char* what;
        std::string text;  // nothing: the file is missing
        bool missing;
        const char* reason;
    };
    // The oversized file is one byte past the bound.
    const Case cases[] = {
        {"missing file", "", true, "cannot read"},
        {"larger than any replay", std::string(replay::kMaxBytes + 1, ' '), false, "larger than a replay"},
        {"truncated", truncated, false, "replay refused: "},
        {"a continued game", replay::write(continued), false, "continued"},
        {"the last strike dropped", replay::write(cutShort), false, "ends before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder files, data;
        data.write(kSaved, kSavedLine);
        std::string file = c.missing ? files.path + "/none.json" : files.write("game.json", c.text);
        GameRun r = play(file, data);
        EXPECT_EQ(r.code, 1) << r.output;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(r.output.rfind("replay refused: ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        expectUntouched(data);
    }
}

}  // namespace
