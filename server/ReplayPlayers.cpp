/*
 * Runs replays in child processes and hands their results back to the server's loop. play() queues
 * a job, dispatch() sends the oldest one to an idle player over a socket pair, and the child's
 * loop in runPlayer() answers with one line. readFrom() gathers that line, then finish() frees the
 * player and calls the waiting callback. replace() kills a player and starts another in its slot,
 * and tick() applies the time limits. The queue and the players are shared without a lock, so
 * play(), tick() and the socket callbacks must run on one thread.
 */
#include "ReplayPlayers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/ReplayPlayer.h"
#include "game/Replay.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace rating {

namespace {

// A message is a 4-byte length, then that many bytes. A replay is at most a
// request body; an answer is a line.
constexpr std::uint32_t kMaxMessage = 1 << 20;
// What a player may take beyond its own limit before it is killed.
constexpr double kOverrunSeconds = 2;

// A stream socket may take only part of the data, so this goes on until all of it is sent.
// MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE.
bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= std::size_t(w);
    }
    return true;
}

// False also when the other end closes partway, so a message cut short is not taken for a whole
// one.
bool readAll(int fd, char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t r = recv(fd, data, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data += r;
        n -= std::size_t(r);
    }
    return true;
}

bool sendMessage(int fd, const std::string& text) {
    const std::uint32_t n = std::uint32_t(text.size());
    char head[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
    return writeAll(fd, head, 4) && writeAll(fd, text.data(), text.size());
}

// Lowest byte first, as sendMessage() writes it: 300 travels as 44, 1, 0, 0 and comes back as 44 +
// 1 * 256. The bytes are read as unsigned, since a plain char above 127 could turn negative and
// spoil the result.
std::uint32_t lengthOf(const char* head) {
    const auto* b = reinterpret_cast<const unsigned char*>(head);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// "P total micros" or "R micros reason".
PlayResult parseAnswer(const std::string& text) {
    PlayResult r;
    long long a = 0, micros = 0;
    int used = 0;
    if (text.size() > 2 && text[0] == 'P' && std::sscanf(text.c_str() + 2, "%lld %lld", &a, &micros) == 2) {
        r.kind = PlayResult::Kind::Played;
        r.total = a;
    } else if (text.size() > 2 && text[0] == 'R' && std::sscanf(text.c_str() + 2, "%lld %n", &micros, &used) == 1) {
        r.kind = PlayResult::Kind::Refused;
        // %n counts the characters read after the first two, so for "R 0 bad replay" used is 2 and
        // the reason starts at index 4.
        r.error = text.substr(2 + std::size_t(used));
    } else {
        r.kind = PlayResult::Kind::Busy;
        r.error = "the replay player answered nonsense";
    }
    // "P 1200 35000" gives a total of 1200 and 0.035 seconds.
    r.playSeconds = double(micros) / 1e6;
    return r;
}

}  // namespace

void runPlayer(int fd, const std::string& dataDir, double maxPlaySeconds) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    platform::files::setDataDir(dataDir);
    platform::log::setEcho(false);
    std::string json;
    for (;;) {
        char head[4];
        if (!readAll(fd, head, 4)) _exit(0);  // the server has closed: done
        const std::uint32_t n = lengthOf(head);
        // Checked before the resize, so a broken length cannot make the player allocate up to 4
        // GB.
        if (n > kMaxMessage) _exit(1);
        json.resize(n);
        if (!readAll(fd, json.data(), n)) _exit(0);
        // The clock starts before the JSON is read, so the time reported for a replay includes
        // parsing it.
        const auto started = std::chrono::steady_clock::now();
        std::string answer;
        auto read = replay::read(json);
        if (!read.replay) {
            answer = "R 0 bad replay: " + read.error;
        } else {
            app::ReplayLimits limits;
            limits.maxWallSeconds = maxPlaySeconds;
            const app::ReplayOutcome out = app::playReplay(*read.replay, limits);
            const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count();
            answer = out.played ? "P " + std::to_string(out.total) + " " + std::to_string(micros)
                                : "R " + std::to_string(micros) + " " + out.error;
        }
        if (!sendMessage(fd, answer)) _exit(0);
    }
}

ReplayPlayers::ReplayPlayers(Options options) : options_(std::move(options)) {
    if (options_.players < 1) options_.players = 1;
    // The vector keeps this size from here on: the socket callbacks hold references to its
    // elements, which a later resize could leave dangling.
    players_.resize(std::size_t(options_.players));
    for (std::size_t i = 0; i < players_.size(); ++i) players_[i].index = int(i);
}

ReplayPlayers::~ReplayPlayers() {
    for (Player& p : players_) {
        if (p.fd >= 0) close(p.fd);
        if (p.pid > 0) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, nullptr, 0);
        }
    }
}

bool ReplayPlayers::start(std::string& error) {
    for (Player& p : players_) {
        if (!spawn(p, error)) return false;
    }
    return true;
}

bool ReplayPlayers::spawn(Player& p, std::string& error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    const std::string dataDir = options_.scratchDir + "/player-" + std::to_string(p.index);
    // Output still in stdio buffers would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    if (pid == 0) {
        // The player holds its own socket and nothing else of the server's:
        // no client connection may stay open through it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Descriptor 3 becomes the player's socket, whatever number it had, so one close_range()
        // from 4 up drops the rest, the parent's end included.
        if (dup2(pair[1], 3) != 3) _exit(1);
        close_range(4, ~0U, 0);
        // The signal mask is inherited through fork, so the player clears whatever the server had
        // blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_IGN);
        runPlayer(3, dataDir, options_.maxPlaySeconds);
    }
    // Only the child may hold this end now, or recv() in the parent would not report that the
    // player has gone.
    close(pair[1]);
    p.pid = pid;
    p.fd = pair[0];
    p.busy = false;
    p.in.clear();
    // Still unset when start() runs before attach(), which then registers the sockets itself.
    if (watch_) watch_(p.fd, [this, &p] { readFrom(p); });
    return true;
}

void ReplayPlayers::attach(Watch watch, Unwatch unwatch) {
    watch_ = std::move(watch);
    unwatch_ = std::move(unwatch);
    for (Player& p : players_) {
        if (p.fd >= 0) watch_(p.fd, [this, &p] { readFrom(p); });
    }
}

bool ReplayPlayers::play(std::string replayJson, Done done) {
    if (queue_.size() >= options_.queueLimit) return false;
    queue_.push_back({std::move(replayJson), std::move(done), Clock::now()});
    dispatch();
    return true;
}

void ReplayPlayers::dispatch() {
    for (Player& p : players_) {
        if (queue_.empty()) return;
        if (p.busy || p.fd < 0) continue;
        p.job = std::move(queue_.front());
        queue_.pop_front();
        // Set before sending, so that after a failed send replace() knows there is a job to
        // answer.
        p.busy = true;
        p.startedAt = Clock::now();
        p.in.clear();
        if (!sendMessage(p.fd, p.job.replayJson)) replace(p, "the replay player stopped");
    }
}

// Takes what the socket holds without blocking and keeps it in p.in, since an answer may arrive in
// pieces over several calls. With a length of 12, nothing is parsed until 16 bytes are there.
void ReplayPlayers::readFrom(Player& p) {
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return replace(p, "the replay player stopped");
        p.in.append(buf, std::size_t(n));
    }
    if (p.in.size() < 4) return;
    const std::uint32_t len = lengthOf(p.in.data());
    // An answer nobody asked for could be credited to the next job, so an idle player that talks
    // is replaced.
    if (len > kMaxMessage || !p.busy) return replace(p, "the replay player answered nonsense");
    if (p.in.size() < 4 + std::size_t(len)) return;
    const PlayResult result = parseAnswer(p.in.substr(4, len));
    p.in.erase(0, 4 + std::size_t(len));
    finish(p, result);
}

void ReplayPlayers::finish(Player& p, const PlayResult& result) {
    // The callback is moved out first, because dispatch() may put the next replay into this same
    // player before the callback runs.
    Done done = std::move(p.job.done);
    p.job = Job{};
    p.busy = false;
    dispatch();
    if (done) done(result);
}

void ReplayPlayers::replace(Player& p, const std::string& why) {
    if (p.fd >= 0) {
        // Unwatched before it is closed, since the new player's socket may get the same number.
        if (unwatch_) unwatch_(p.fd);
        close(p.fd);
        p.fd = -1;
    }
    if (p.pid > 0) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
        p.pid = -1;
    }
    // Noted before spawn(), which clears the flag when it succeeds.
    const bool wasBusy = p.busy;
    std::string error;
    if (!spawn(p, error)) p.fd = -1;  // tried again at the next tick
    PlayResult busy;
    busy.kind = PlayResult::Kind::Busy;
    busy.error = why;
    if (wasBusy) {
        finish(p, busy);
    } else {
        dispatch();
    }
}

void ReplayPlayers::tick(Clock::time_point now) {
    // New jobs go to the back, so the front has waited longest and the loop can stop at the first
    // one still in time.
    while (!queue_.empty() && now - queue_.front().queuedAt > options_.maxWait) {
        Done done = std::move(queue_.front().done);
        queue_.pop_front();
        PlayResult busy;
        busy.error = "no replay player was free in time";
        if (done) done(busy);
    }
    // The player gets maxPlaySeconds as its own limit and is killed only past the extra two
    // seconds: with 10, after 12.
    const auto overrun = std::chrono::duration<double>(options_.maxPlaySeconds + kOverrunSeconds);
    for (Player& p : players_) {
        if (p.busy && now - p.startedAt > overrun) {
            replace(p, "the replay player took too long");
        } else if (p.fd < 0) {
            std::string error;
            // A player started here is idle, so waiting replays can go to it at once.
            if (spawn(p, error)) dispatch();
        }
    }
}

std::vector<pid_t> ReplayPlayers::pids() const {
    std::vector<pid_t> out;
    for (const Player& p : players_)
        if (p.pid > 0) out.push_back(p.pid);
    return out;
}

}  // namespace rating
