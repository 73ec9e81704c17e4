// rating-server: the world rating. It plays every sent replay again through
// the game's own table code and ranks only the score it computed. See
// docs/rating.md.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "RatingServer.h"
#include "ReplayPlayers.h"
#include "SecretKey.h"

namespace {

namespace fs = std::filesystem;

void usage() {
    std::cerr << "usage: rating-server [--port N] [--host ADDR] [--db sqlite:PATH] [--origin URL]\n"
                 "                     [--per-address N] [--per-install N] [--max-play-seconds S]\n"
                 "                     [--request-timeout S] [--players N] [--queue N]\n"
                 "                     [--max-connections N] [--trusted-proxy ADDR]...\n"
                 "                     [--secret-file PATH] [--new-installs-per-address N]\n"
                 "                     [--unused-seeds-per-install N]\n"
                 "  --port N            port to listen on (default 8090, 0 picks a free one)\n"
                 "  --host ADDR         address to bind (default 127.0.0.1; behind a proxy keep it so)\n"
                 "  --db sqlite:PATH    the database (default rating.sqlite beside this binary)\n"
                 "  --origin URL        the game page's origin, allowed by CORS (default: none)\n"
                 "  --per-address N     submissions per minute from one address (default 6)\n"
                 "  --per-install N     submissions per minute from one install id (default 3)\n"
                 "  --max-play-seconds S  real time one replay may take to play (default 10)\n"
                 "  --request-timeout S   time to send a request, to take an answer, or for a\n"
                 "                        replay to wait for a player (default 10)\n"
                 "  --players N         replay player processes (default: the cores it may run on)\n"
                 "  --queue N           replays waiting for a player before 503 (default 4 per player)\n"
                 "  --max-connections N connections open at once (default 1000); the one that has\n"
                 "                      waited longest for its request is dropped for a new one\n"
                 "  --trusted-proxy ADDR  take the client's address from X-Forwarded-For when the\n"
                 "                        connection comes from ADDR (repeatable)\n"
                 "  --secret-file PATH  the tokens' key, made at the first start (default\n"
                 "                      rating-secret.key beside this binary); copies sharing a\n"
                 "                      database share it\n"
                 "  --new-installs-per-address N  installs new to the server that are dealt seeds,\n"
                 "                      per address and UTC day (default 20)\n"
                 "  --unused-seeds-per-install N  unused seeds one install may hold (default 50)\n";
}

// Accepts a number only when it uses up the whole text and lies within lo and hi: "80x" and ""
// fail. An overflowing value comes back from strtol as the largest or smallest long, and the range
// check rejects it. out is untouched on failure.
bool wholeNumber(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool isAddress(const std::string& s) {
    unsigned char buf[16];
    return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

std::string besideBinary(const std::string& name) {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? name : (exe.parent_path() / name).string();
}

// The private folder the table writes into while it plays: named by the
// server's process id, so a start can tell a dead server's leftover (its
// process is gone) from a running server's and remove it.
std::string makeScratchFolder() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    const fs::path parent = ec ? fs::path("/tmp") : tmp;
    const std::string prefix = "rating-server-";
    for (const auto& e : fs::directory_iterator(parent, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st{};
        // Only our own real folders: never a link, never someone else's.
        if (lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) fs::remove_all(e.path(), ec);
    }
    const fs::path mine = parent / (prefix + std::to_string(getpid()));
    if (mkdir(mine.c_str(), 0700) == 0) return mine.string();
    // Taken by something that is not ours: a folder of another name.
    std::string tmpl = (parent / (prefix + "XXXXXX")).string();
    const char* dir = mkdtemp(tmpl.data());
    return dir ? std::string(dir) : std::string();
}

// The cores this process may run on (its affinity, as a container or
// taskset gives it), else the machine's.
int coresToUse() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

// Removed when the server ends; a dead server's is removed by the next start.
struct ScratchFolder {
    std::string path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    rating::ServerOptions o;
    o.players = coresToUse();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        int n = 0;
        auto need = [&](bool ok) {
            if (!ok) {
                usage();
                std::exit(2);
            }
            ++i;
        };
        if (a == "--port") need(v && wholeNumber(v, 0, 65535, o.port));
        else if (a == "--host") need(v && (o.host = v, true));
        else if (a == "--db") need(v && (o.db = v, true));
        else if (a == "--origin") need(v && (o.origin = v, true));
        else if (a == "--per-address") need(v && wholeNumber(v, 1, 100000, o.perAddressPerMinute));
        else if (a == "--per-install") need(v && wholeNumber(v, 1, 100000, o.perInstallPerMinute));
        else if (a == "--max-play-seconds") need(v && wholeNumber(v, 1, 600, n) && (o.maxPlaySeconds = n, true));
        else if (a == "--request-timeout") need(v && wholeNumber(v, 1, 600, o.requestTimeoutSeconds));
        else if (a == "--players") need(v && wholeNumber(v, 1, 256, o.players));
        else if (a == "--queue") need(v && wholeNumber(v, 1, 100000, o.queueLimit));
        else if (a == "--max-connections") need(v && wholeNumber(v, 1, 100000, o.maxConnections));
        else if (a == "--trusted-proxy") need(v && isAddress(v) && (o.trustedProxies.push_back(v), true));
        else if (a == "--secret-file") need(v && *v && (o.secretFile = v, true));
        else if (a == "--new-installs-per-address")
            need(v && wholeNumber(v, 1, 1000000, o.dealer.newInstallsPerAddressPerDay));
        else if (a == "--unused-seeds-per-install") need(v && wholeNumber(v, 1, 100000, o.dealer.unusedPerInstall));
        // The tests' clock: deals and checks tokens as if it were this many seconds later (or earlier).
        else if (a == "--test-clock-offset")
            need(v && wholeNumber(v, -100000000, 100000000, n) && (o.clockOffsetSeconds = n, true));
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    if (o.db.empty()) o.db = "sqlite:" + besideBinary("rating.sqlite");
    if (o.secretFile.empty()) o.secretFile = besideBinary("rating-secret.key");

    const ScratchFolder scratch{makeScratchFolder()};
    const std::string& dir = scratch.path;
    if (dir.empty()) {
        std::cerr << "rating-server: cannot make a working folder\n";
        return 1;
    }

    // Ctrl-C and SIGTERM arrive through a descriptor the front polls; a client
    // that hangs up mid-answer must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) {
        std::perror("rating-server: signalfd");
        return 1;
    }
    // Room for every connection the front may hold, and the players' sockets.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // The players first, while this process has one thread and no database.
    rating::ReplayPlayers::Options po;
    po.players = o.players;
    po.queueLimit = std::size_t(o.queueLimit > 0 ? o.queueLimit : 4 * o.players);
    po.maxWait = std::chrono::seconds(o.requestTimeoutSeconds);
    po.maxPlaySeconds = o.maxPlaySeconds;
    po.scratchDir = dir;
    rating::ReplayPlayers players(po);
    std::string error;
    if (!players.start(error)) {
        std::cerr << "rating-server: cannot start the replay players: " << error << "\n";
        return 1;
    }

    // The key after the players: they never hold it.
    auto secret = rating::loadOrMakeSecret(o.secretFile, error);
    if (!secret) {
        std::cerr << "rating-server: " << error << "\n";
        return 1;
    }
    auto store = rating::openStore(o.db, error);
    if (!store) {
        std::cerr << "rating-server: " << error << "\n";
        return 1;
    }
    {
        rating::RatingServer server(o, std::move(store), players, std::move(*secret));
        int port = server.bind();
        if (port < 0) {
            std::cerr << "rating-server: cannot listen on " << o.host << ":" << o.port << "\n";
            return 1;
        }
        std::cout << "rating-server: listening on http://" << o.host << ":" << port << " (" << o.db << ", "
                  << o.players << " replay players)" << std::endl;
        server.serve(stopFd);
    }
    return 0;
}
