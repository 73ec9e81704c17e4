// rating-server: the world rating. It plays every sent replay again through
// the game's own table code and ranks only the score it computed. See
// docs/rating.md.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "RatingServer.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

// Not owned. Set before the waiter thread starts, and the server outlives that thread because main
// joins it.
rating::RatingServer* running = nullptr;

void usage() {
    std::cerr << "usage: rating-server [--port N] [--host ADDR] [--db sqlite:PATH] [--origin URL]\n"
                 "                     [--per-address N] [--per-install N] [--max-play-seconds S]\n"
                 "                     [--request-timeout S] [--threads N]\n"
                 "  --port N            port to listen on (default 8090, 0 picks a free one)\n"
                 "  --host ADDR         address to bind (default 127.0.0.1; behind a proxy keep it so)\n"
                 "  --db sqlite:PATH    the database (default rating.sqlite beside this binary)\n"
                 "  --origin URL        the game page's origin, allowed by CORS (default: none)\n"
                 "  --per-address N     submissions per minute from one address (default 6)\n"
                 "  --per-install N     submissions per minute from one install id (default 3)\n"
                 "  --max-play-seconds S  real time one replay may take to play (default 10)\n"
                 "  --request-timeout S   time to read a request or write an answer (default 10)\n"
                 "  --threads N         requests served at once (default 8)\n";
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

// Uses the running binary's own path, whatever the working directory. If the link cannot be read,
// the bare name is returned, which is relative to the working directory.
std::string besideBinary(const std::string& name) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? name : (exe.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    rating::ServerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        int n = 0;
        // Called once per option that takes a value: it exits with status 2 on a bad or absent
        // value, else steps over the value so the loop goes on at the next option.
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
        else if (a == "--threads") need(v && wholeNumber(v, 1, 256, o.threads));
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    // An empty value given to --db ends up here too.
    if (o.db.empty()) o.db = "sqlite:" + besideBinary("rating.sqlite");

    // The table writes into its data folder while it plays: a private one.
    char tmpl[] = "/tmp/rating-server-XXXXXX";
    // mkdtemp fills in the X's in place and returns tmpl itself, so dir stays valid only as long
    // as that array.
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        std::cerr << "rating-server: cannot make a working folder\n";
        return 1;
    }
    platform::files::setDataDir(dir);
    platform::log::setEcho(false);

    std::string error;
    auto store = rating::openStore(o.db, error);
    if (!store) {
        std::cerr << "rating-server: " << error << "\n";
        return 1;
    }
    rating::RatingServer server(o, std::move(store));
    // The port actually bound, which differs from o.port when that is 0; the line printed below is
    // how a caller learns it.
    int port = server.bind();
    if (port < 0) {
        std::cerr << "rating-server: cannot listen on " << o.host << ":" << o.port << "\n";
        return 1;
    }
    std::cout << "rating-server: listening on http://" << o.host << ":" << port << " (" << o.db << ")" << std::endl;

    // SIGTERM and SIGINT end the serving loop; requests under way finish.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Must come before the threads below start, since they inherit the mask. An unblocked thread
    // could take the signal with its default action and end the process at once.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    running = &server;
    // Waiting in an ordinary thread means stop() is not called from a signal handler, where few
    // functions are allowed.
    std::thread waiter([&set] {
        int sig = 0;
        sigwait(&set, &sig);
        running->stop();
    });
    bool ok = server.serve();
    // A finished thread stays joinable until joined, so the SIGTERM is sent even after a signal
    // has already ended the waiter. It is blocked, so it then just stays pending.
    if (waiter.joinable()) {
        // A stop that did not come from a signal: wake the waiter.
        kill(getpid(), SIGTERM);
        waiter.join();
    }
    std::error_code ec;
    // The error code form does not throw, and a failed cleanup does not change the exit status.
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
