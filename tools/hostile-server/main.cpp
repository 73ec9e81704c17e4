// hostile-server: a banner server that misbehaves in one of several ways
// (tests/support/HostileServer.h lists them), for measuring the game against
// it by hand or from bench/hostile-banners.sh. Listens on 127.0.0.1 only.
//
//   hostile-server --mode many_large [--port N]
//   hostile-server --write-pictures DIR [--small]   the hand-made pictures as files
//                                                   (--small: each under 64 KiB, for fuzz/corpus/picture)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    std::string picturesDir;
    bool small = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc) mode = argv[++i];
        else if (a == "--write-pictures" && i + 1 < argc) picturesDir = argv[++i];
        else if (a == "--small") small = true;
        else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: hostile-server --mode MODE [--port N] | --write-pictures DIR [--small]\nmodes:\n");
            for (const auto& m : support::hostile::kModes) std::fprintf(stderr, "  %-14s %s\n", m.name, m.what);
            return 2;
        }
    }
    if (!picturesDir.empty()) {
        for (const auto& p : support::pictures::all(small)) {
            std::ofstream(picturesDir + "/" + p.name, std::ios::binary) << p.bytes;
            std::printf("%s/%s %zu bytes\n", picturesDir.c_str(), p.name, p.bytes.size());
        }
        return 0;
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
