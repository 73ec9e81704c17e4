#pragma once
// The processes that play sent replays again, off the HTTP front's thread.
// A process holds the one engine a process can hold, so N players are N
// processes, forked at start before any thread exists; each plays replay
// after replay in a loop. Replays wait for a free player in a bounded queue:
// play() says no when it is full, and a replay that waited too long is
// answered "busy" rather than played for a client that has given up. A
// player that dies or overruns its time is killed and replaced, and the
// replay it held is answered "busy" too.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rating {

struct PlayResult {
    enum class Kind { Played, Refused, Busy };
    Kind kind = Kind::Busy;
    long long total = 0;      // Played: the score the replay makes
    std::string error;        // Refused: why the replay cannot be played; Busy: what went wrong
    double playSeconds = 0;   // real time the player took
};

class ReplayPlayers {
public:
    using Clock = std::chrono::steady_clock;
    using Done = std::function<void(const PlayResult&)>;
    // How the players' sockets reach the server's poll loop.
    using Watch = std::function<void(int fd, std::function<void()> onReadable)>;
    using Unwatch = std::function<void(int fd)>;

    struct Options {
        int players = 1;
        std::size_t queueLimit = 8;           // replays waiting for a player
        std::chrono::milliseconds maxWait{10000};  // in the queue
        double maxPlaySeconds = 10;           // real time one replay may take
        std::string scratchDir;               // each player's data folder goes below it
    };

    explicit ReplayPlayers(Options options);
    ~ReplayPlayers();
    ReplayPlayers(const ReplayPlayers&) = delete;
    ReplayPlayers& operator=(const ReplayPlayers&) = delete;

    // Forks the players; call while the process has one thread. False when
    // one cannot be started.
    bool start(std::string& error);
    // Wires the players' sockets into a poll loop; a replaced player's new
    // socket goes the same way.
    void attach(Watch watch, Unwatch unwatch);
    // Queues a replay (its JSON); DONE runs later, on the poll loop's thread.
    // False, and DONE never runs, when the queue is full.
    bool play(std::string replayJson, Done done);
    // Drops replays that waited too long and players that overran; call
    // from the poll loop at least once a second.
    void tick(Clock::time_point now);
    std::size_t queued() const { return queue_.size(); }
    // The players' process ids, for measuring.
    std::vector<pid_t> pids() const;

private:
    struct Job {
        std::string replayJson;
        Done done;
        Clock::time_point queuedAt;
    };
    struct Player {
        int index = 0;
        pid_t pid = -1;
        int fd = -1;
        bool busy = false;
        Job job;
        Clock::time_point startedAt;
        std::string in;  // the answer so far
    };

    bool spawn(Player& p, std::string& error);
    void readFrom(Player& p);
    void replace(Player& p, const std::string& why);
    void dispatch();
    void finish(Player& p, const PlayResult& result);

    Options options_;
    std::vector<Player> players_;
    std::deque<Job> queue_;
    Watch watch_;
    Unwatch unwatch_;
};

// The loop a player process runs on FD: replay in, result out, until FD
// closes. Exposed for the tests of what a player answers.
[[noreturn]] void runPlayer(int fd, const std::string& dataDir, double maxPlaySeconds);

}  // namespace rating
