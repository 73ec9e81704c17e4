// The real binary, killed with SIGKILL while it plays whole games on its own
// and writes its three files, half the time at a random moment and half the
// time at a chosen step of a write (temporary file created, closed, renamed
// into place): after every kill each file is either missing (not written
// yet) or a whole file the game could have written, never torn, never empty;
// the top list never loses a line; and the next start clears the temporary
// files a kill left behind.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/SettingsFile.h"
#include "menu/TopList.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "support/GameProcess.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;
namespace fmt = platform::format;

constexpr const char* kFiles[] = {"vardata_v3.svd", "topdata_v3.svd", "gamedata_v3.svd"};

std::string read(const fs::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// Empty when the file is whole, else what is wrong with it.
std::string checkFile(const std::string& name, const std::string& text) {
    if (text.empty()) return "empty";
    if (text.back() != '\n') return "no final line end: torn";
    auto lines = fmt::split(text.substr(0, text.size() - 1), '\n');
    if (name == "vardata_v3.svd") {
        if (lines.size() != 1) return "more than one line";
        if (!settingsFile::applySettingsLine(lines[0], GameRecord::get().settings))
            return "settings line does not read back";
    } else if (name == "topdata_v3.svd") {
        for (const auto& l : lines) {
            auto f = fmt::split(l, '&');
            if (f.size() != 14 || !fmt::parseInt(f[0])) return "top-list line does not read back: " + l;
        }
    } else {
        if (lines.size() != 1) return "more than one line";
        if (lines[0] != "0") {
            TopList rec;
            if (!rec.parseContinue(lines[0])) return "saved game does not read back";
        }
    }
    return {};
}

// Half the kills land at a random time; the other half the moment the game
// reaches a given step of a write, seen through inotify: its temporary file
// created (the write and fsync under way), closed (before the rename), or
// renamed into place (before the folder's fsync).
enum class Trigger { Time, TempCreated, TempClosed, Renamed };

struct Slot {
    fs::path dir;
    pid_t pid = -1;
    int watch = -1;  // inotify descriptor on dir
    Trigger trigger = Trigger::Time;
    int eventsLeft = 0;  // kill at this many matching events
    std::chrono::steady_clock::time_point killAt;  // for Time, and as a fallback
    size_t topLines = 0;
    int runs = 0;
};

bool isOwnFile(const std::string& name) {
    for (const char* f : kFiles)
        if (name == f) return true;
    return false;
}

bool temporaryLeft(const fs::path& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (platform::files::isTemporaryName(e.path().filename().string())) return true;
    return false;
}

// True when the slot's watched events say: kill now.
bool writeStepReached(Slot& s) {
    alignas(inotify_event) char buf[4096];
    bool now = false;
    for (;;) {
        ssize_t n = ::read(s.watch, buf, sizeof buf);
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            std::string name = e->len > 0 ? e->name : "";
            const bool tmp = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
            const bool match = (s.trigger == Trigger::TempCreated && (e->mask & IN_CREATE) && tmp) ||
                               (s.trigger == Trigger::TempClosed && (e->mask & IN_CLOSE_WRITE) && tmp) ||
                               (s.trigger == Trigger::Renamed && (e->mask & IN_MOVED_TO) && isOwnFile(name));
            if (match && --s.eventsLeft <= 0) now = true;
            p += sizeof(inotify_event) + e->len;
        }
    }
    return now;
}

TEST(CrashSafety, KilledAtRandomMomentsEveryFileIsOldOrNewNeverTorn) {
    support::Harness h;
    constexpr int kKills = 120;
    constexpr int kSlots = 4;  // games running at once, each with its own data directory
    // A new seed each run, printed, so a failure can be run again with it.
    const unsigned seed = std::getenv("SIXPOCKETS_KILL_SEED") ? unsigned(std::atoi(std::getenv("SIXPOCKETS_KILL_SEED")))
                                                             : static_cast<unsigned>(::getpid());
    std::printf("kill seed %u (SIXPOCKETS_KILL_SEED)\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(30, 900);

    std::vector<Slot> slots(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        slots[size_t(i)].dir = fs::path(h.dataDir()) / ("slot" + std::to_string(i));
        fs::create_directories(slots[size_t(i)].dir);
        slots[size_t(i)].watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(slots[size_t(i)].watch, 0);
        ASSERT_GE(::inotify_add_watch(slots[size_t(i)].watch, slots[size_t(i)].dir.c_str(),
                                      IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO),
                  0);
    }
    auto start = [&](Slot& s) {
        s.pid = support::spawnGame({{"--headless", "--fast", "--autoplay", "--seed", std::to_string(rng() % 100000),
                                     "--data-dir", s.dir.string()},
                                    {},
                                    {},
                                    {},
                                    {}});
        ASSERT_GT(s.pid, 0);
        s.trigger = s.runs % 2 == 0 ? Trigger::Time : static_cast<Trigger>(1 + rng() % 3);
        s.eventsLeft = 1 + static_cast<int>(rng() % 4);
        s.killAt = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(s.trigger == Trigger::Time ? delayMs(rng) : 3000);
        ++s.runs;
    };
    for (auto& s : slots) start(s);

    int kills = 0, killedWhileWriting = 0, finishedAlone = 0, atWriteSteps = 0;
    while (kills < kKills) {
        std::vector<pollfd> fds;
        for (auto& s : slots) fds.push_back({s.watch, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 1);
        for (auto& s : slots) {
            if (s.pid <= 0) continue;
            const bool atStep = s.trigger != Trigger::Time && writeStepReached(s);
            if (!atStep && std::chrono::steady_clock::now() < s.killAt) continue;
            atWriteSteps += atStep;
            ASSERT_EQ(::kill(s.pid, SIGKILL), 0);
            auto exit = support::waitGame(s.pid);
            s.pid = -1;
            if (exit.signal == SIGKILL) ++kills;
            else ++finishedAlone;
            const bool tmp = temporaryLeft(s.dir);
            for (const char* name : kFiles) {
                const fs::path p = s.dir / name;
                if (!fs::exists(p)) continue;
                const std::string text = read(p);
                const std::string problem = checkFile(name, text);
                ASSERT_EQ(problem, "") << name << " after kill " << kills << ":\n" << text;
            }
            killedWhileWriting += tmp;
            // Games are only ever added: a kill may lose the game it ends, never an older one.
            const std::string top = read(s.dir / "topdata_v3.svd");
            size_t lines = top.empty() ? 0 : fmt::split(top, '\n').size() - 1;
            EXPECT_GE(lines, s.topLines) << "the top list lost a line";
            s.topLines = std::max(s.topLines, lines);
            if (kills < kKills) start(s);
        }
    }
    for (auto& s : slots)
        if (s.pid > 0) {
            ::kill(s.pid, SIGKILL);
            support::waitGame(s.pid);
        }
    for (auto& s : slots) ::close(s.watch);
    std::printf(
        "kills %d, at a step of a write %d, with a temporary file left %d, runs that ended before their kill %d\n",
        kills, atWriteSteps, killedWhileWriting, finishedAlone);
    EXPECT_GE(kills, 100);

    // One more short run in each folder: its start removes what the kills left.
    for (auto& s : slots) {
        pid_t pid = support::spawnGame({{"--headless", "--fast", "--quit-after", "0.5", "--data-dir", s.dir.string()},
                                        {},
                                        {},
                                        {},
                                        {}});
        auto exit = support::waitGame(pid);
        EXPECT_TRUE(exit.exited && exit.code == 0);
        EXPECT_FALSE(temporaryLeft(s.dir));
        for (const char* name : kFiles) {
            if (fs::exists(s.dir / name)) {
                EXPECT_EQ(checkFile(name, read(s.dir / name)), "") << name;
            }
        }
    }
}

}  // namespace
