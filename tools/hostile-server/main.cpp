// hostile-server: a banner server that misbehaves in one of several ways
// (tests/support/HostileServer.h lists them), for measuring the game against
// it by hand or from bench/hostile-banners.sh. Listens on 127.0.0.1 only.
//
//   hostile-server --mode many_large [--port N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "../../tests/support/HostileServer.h"

namespace {
httplib::Server* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
    std::string mode = "many_large";
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc) mode = argv[++i];
        else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: hostile-server --mode MODE [--port N]\nmodes:\n");
            for (const auto& m : support::hostile::kModes) std::fprintf(stderr, "  %-14s %s\n", m.name, m.what);
            return 2;
        }
    }
    httplib::Server http;
    http.set_keep_alive_max_count(1);
    if (port == 0) port = http.bind_to_any_port("127.0.0.1");
    else if (!http.bind_to_port("127.0.0.1", port)) port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "hostile-server: cannot listen\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    support::hostile::Server hostile(http, mode, "token");
    hostile.setBase(base);
    running = &http;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", base.c_str());
    std::fflush(stdout);
    http.listen_after_bind();
    hostile.stop();
    return 0;
}
