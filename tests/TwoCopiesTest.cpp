// Two real copies of the game on one data folder, both playing whole games
// on their own: the first holds the folder and every game it finishes is a
// line of the top list; the second plays, says it saves nothing, and never
// touches a file, also while the first is stopped or killed at random.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/Format.h"
#include "support/GameProcess.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;
namespace fmt = platform::format;
using namespace std::chrono_literals;

constexpr const char* kFiles[] = {"vardata_v3.svd", "topdata_v3.svd", "gamedata_v3.svd"};

std::string read(const fs::path& p) { return support::readWhole(p.string()); }
using support::occurrences;

// Lines of the top list other than the bot's.
int playerLines(const fs::path& dir) {
    int n = 0;
    for (const auto& line : fmt::split(read(dir / "topdata_v3.svd"), '\n'))
        if (line.find("&Player&") != std::string::npos) ++n;
    return n;
}

pid_t start(const fs::path& dir, int seed, const fs::path& log) {
    return support::spawnGame({{"--headless", "--fast", "--autoplay", "--seed", std::to_string(seed), "--data-dir",
                                dir.string()},
                               {},
                               {},
                               {},
                               log.string()});
}

// Until the copy has taken the folder (or found it taken) and opened its window.
void waitForStart(const fs::path& log) {
    for (int i = 0; i < 500 && read(log).find("renderer ") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
}

// Polls until the condition holds: the copies play as fast as the machine
// lets them (a sanitizer build on a busy machine is several times slower),
// so the test waits for what they did, never for a fixed time.
template <class Condition>
bool waitFor(Condition done, std::chrono::seconds cap = 300s) {
    const auto until = std::chrono::steady_clock::now() + cap;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Content and change time of each file, to see that nobody wrote.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> s;
    for (const char* name : kFiles) {
        struct stat st{};
        const std::string p = (dir / name).string();
        if (::stat(p.c_str(), &st) == 0)
            s[name] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" + read(p);
    }
    return s;
}

TEST(TwoCopies, OneFolderLosesNoFinishedGameAndTheSecondCopySavesNothing) {
    support::Harness h;
    const fs::path dir = fs::path(h.dataDir()) / "data";
    fs::create_directories(dir);
    const fs::path logA = fs::path(h.dataDir()) / "a.log", logB = fs::path(h.dataDir()) / "b.log";
    const pid_t a = start(dir, 1, logA);
    ASSERT_GT(a, 0);
    waitForStart(logA);
    const pid_t b = start(dir, 2, logB);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(waitFor([&] {
        return occurrences(read(logA), "record added") >= 4 && occurrences(read(logB), "not saved: ") > 0;
    })) << "the copies did not play";

    // The writer stopped: whatever the other copy plays, no file changes.
    ASSERT_EQ(::kill(a, SIGSTOP), 0);
    std::this_thread::sleep_for(300ms);  // a write the worker had started lands
    const auto before = snapshot(dir);
    const int refusedBefore = occurrences(read(logB), "not saved: ");
    EXPECT_TRUE(waitFor([&] { return occurrences(read(logB), "not saved: ") > refusedBefore; }, 120s))
        << "the second copy went on playing";
    EXPECT_EQ(snapshot(dir), before) << "the second copy wrote";
    ASSERT_EQ(::kill(a, SIGCONT), 0);
    const int addedBefore = occurrences(read(logA), "record added");
    EXPECT_TRUE(waitFor([&] { return occurrences(read(logA), "record added") > addedBefore; }, 120s))
        << "the writer did not go on after it was let go";

    ::kill(a, SIGTERM);
    ::kill(b, SIGTERM);
    const auto exitA = support::waitGame(a), exitB = support::waitGame(b);
    EXPECT_TRUE(exitA.exited && exitA.code == 0);
    EXPECT_TRUE(exitB.exited && exitB.code == 0);
    const std::string outA = read(logA), outB = read(logB);

    EXPECT_EQ(outA.find("another copy"), std::string::npos);
    EXPECT_NE(outB.find("another copy of the game uses " + dir.string() + ": this one saves nothing"), std::string::npos);
    EXPECT_EQ(occurrences(outB, "record added"), 0);
    EXPECT_GT(occurrences(outB, "not saved: " + (dir / "topdata_v3.svd").string()), 0) << "the second copy finished games";

    // Every game the writer finished is in the file, none of the other's.
    const int added = occurrences(outA, "record added");
    EXPECT_GT(added, 3);
    EXPECT_EQ(playerLines(dir), added);
    std::printf("two copies: the writer finished %d games, the file holds %d; the other was refused %d writes\n",
                added, playerLines(dir), occurrences(outB, "not saved: "));
    // The saved game is the writer's: a whole line, "0" at a game's end.
    const std::string saved = read(dir / "gamedata_v3.svd");
    EXPECT_TRUE(saved == "0\n" || std::count(saved.begin(), saved.end(), '&') == 49) << saved;
}

// The writer killed at random, again and again, while the second copy plays
// on: each kill may lose the game it was ending, never one written before.
TEST(TwoCopies, WithTheWriterKilledAtRandomNoEarlierGameIsLost) {
    support::Harness h;
    const fs::path dir = fs::path(h.dataDir()) / "data";
    fs::create_directories(dir);
    const unsigned seed = std::getenv("SIXPOCKETS_KILL_SEED") ? unsigned(std::atoi(std::getenv("SIXPOCKETS_KILL_SEED")))
                                                             : static_cast<unsigned>(::getpid());
    std::printf("kill seed %u (SIXPOCKETS_KILL_SEED)\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lifeMs(0, 1500);

    const fs::path logB = fs::path(h.dataDir()) / "b.log";
    pid_t b = -1;
    int lines = 0, added = 0, lost = 0;
    constexpr int kKills = 12;
    for (int i = 0; i < kKills; ++i) {
        const fs::path logA = fs::path(h.dataDir()) / ("a" + std::to_string(i) + ".log");
        const pid_t a = start(dir, int(rng() % 1000), logA);
        ASSERT_GT(a, 0);
        waitForStart(logA);
        if (b < 0) b = start(dir, 7, logB);  // after the first writer has the folder
        // Killed at a random moment once it has written a game (a slower
        // sanitizer build takes longer to get there).
        for (int w = 0; w < 6000 && occurrences(read(logA), "record added") == 0; ++w) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs(rng)));
        ASSERT_EQ(::kill(a, SIGKILL), 0);
        support::waitGame(a);
        const int now = playerLines(dir), addedNow = occurrences(read(logA), "record added");
        EXPECT_GE(now, lines) << "a kill lost an earlier game";
        // Only the last game's write can still have been on its way.
        EXPECT_GE(now, lines + addedNow - 1);
        lost += lines + addedNow - now;
        added += addedNow;
        lines = now;
        EXPECT_EQ(read(logA).find("another copy"), std::string::npos) << "the killed writer's lock went with it";
    }
    ::kill(b, SIGTERM);
    const auto exitB = support::waitGame(b);
    EXPECT_TRUE(exitB.exited && exitB.code == 0);
    EXPECT_EQ(occurrences(read(logB), "record added"), 0);
    EXPECT_GT(added, 0);
    std::printf("%d kills of the writer: %d games finished, %d in the file, %d lost with the kill that ended them\n",
                kKills, added, lines, lost);
}

}  // namespace

// A lock that cannot be taken (a folder or a link where sixpockets.lock
// should be) could hide another copy: the game plays, writes nothing, and
// says so as a second copy does.
TEST(TwoCopies, ALockThatCannotBeTakenCountsAsAnotherCopy) {
    struct Case {
        const char* name;
        void (*plant)(const fs::path& lock, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
        {"a link", [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        const fs::path dir = fs::path(h.dataDir()) / "data", elsewhere = fs::path(h.dataDir()) / "elsewhere";
        fs::create_directories(dir);
        { std::FILE* f = std::fopen(elsewhere.c_str(), "w"); std::fputs("precious\n", f); std::fclose(f); }
        c.plant(dir / "sixpockets.lock", elsewhere);
        const fs::path log = fs::path(h.dataDir()) / "game.log";
        const pid_t pid = support::spawnGame(
            {{"--headless", "--fast", "--autoplay", "--seed", "5", "--quit-after", "600", "--data-dir", dir.string()},
             {}, {}, {}, log.string()});
        ASSERT_GT(pid, 0);
        const auto exit = support::waitGame(pid);
        EXPECT_TRUE(exit.exited && exit.code == 0);
        const std::string out = read(log);
        EXPECT_NE(out.find("no lock on the data directory: " + (dir / "sixpockets.lock").string()), std::string::npos) << out;
        EXPECT_NE(out.find(": this one saves nothing"), std::string::npos);
        EXPECT_GT(occurrences(out, "not saved: " + (dir / "topdata_v3.svd").string()), 0) << "it played whole games";
        EXPECT_EQ(occurrences(out, "record added"), 0);
        for (const char* name : kFiles) EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_EQ(read(elsewhere), "precious\n");
    }
}
