// record-replays: whole games played by the built-in player at the table,
// headless and as fast as the CPU allows, each written as the replay the game
// recorded. For the browser test (the same replay, the same scores) and the
// rating server's load measurement (valid replays to send).
//
//   record-replays [--jitter] OUT_DIR DIFFICULTY:BONUSTYPE:SEED...
//
// Writes OUT_DIR/replay-D-T-SEED.json (-jitter.json with --jitter: frames of
// 2 to 350 ms, as a real window's, instead of even 1/60 s) and prints each
// file's name and the total its game scored.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "app/AutoplayRecording.h"
#include "game/BuildSettings.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

struct Case {
    int difficulty = 0, bonusType = 0;
    std::uint64_t seed = 0;
};

bool parseCase(const std::string& s, Case& c) {
    const char* p = s.data();
    const char* end = s.data() + s.size();
    auto r1 = std::from_chars(p, end, c.difficulty);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ':') return false;
    auto r2 = std::from_chars(r1.ptr + 1, end, c.bonusType);
    if (r2.ec != std::errc() || r2.ptr == end || *r2.ptr != ':') return false;
    auto r3 = std::from_chars(r2.ptr + 1, end, c.seed);
    return r3.ec == std::errc() && r3.ptr == end && c.difficulty >= 0 && c.difficulty <= 2 && c.bonusType >= 0 &&
           c.bonusType <= 3;
}

// A real window's frames: mostly near 60 Hz, some fast, now and then a stall
// far beyond what the physics catches up on in one frame.
float jitteredFrame(std::mt19937& rng) {
    int k = static_cast<int>(rng() % 100);
    if (k < 3) return 0.05f + static_cast<float>(rng() % 1000) * 0.0003f;
    if (k < 20) return 0.002f + static_cast<float>(rng() % 1000) * 0.00001f;
    return 0.012f + static_cast<float>(rng() % 1000) * 0.00001f;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    bool jitter = false;
    if (i < argc && std::string(argv[i]) == "--jitter") {
        jitter = true;
        ++i;
    }
    if (argc - i < 2) {
        std::fprintf(stderr, "usage: record-replays [--jitter] OUT_DIR DIFFICULTY:BONUSTYPE:SEED...\n");
        return 2;
    }
    std::string out = argv[i++];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    char tmpl[] = "/tmp/record-replays-XXXXXX";
    const char* scratch = ::mkdtemp(tmpl);
    if (!scratch) {
        std::fprintf(stderr, "record-replays: cannot make a scratch folder\n");
        return 1;
    }
    platform::files::setDataDir(scratch);
    platform::log::setEcho(false);
    game::BuildSettings::get().serverHost.clear();  // no banners

    int code = 0;
    for (; i < argc; ++i) {
        Case c;
        if (!parseCase(argv[i], c)) {
            std::fprintf(stderr, "record-replays: '%s' is not DIFFICULTY(0-2):BONUSTYPE(0-3):SEED\n", argv[i]);
            code = 2;
            break;
        }
        std::mt19937 rng(static_cast<unsigned>(c.seed) * 7919u + 1);
        std::function<float()> frames;
        if (jitter) frames = [&rng] { return jitteredFrame(rng); };
        auto [json, total] = app::recordAutoplayGame(c.difficulty, c.bonusType, c.seed, frames);
        if (json.empty()) {
            std::fprintf(stderr, "record-replays: %s ended no game with a replay\n", argv[i]);
            code = 1;
            continue;
        }
        std::string name = "replay-" + std::to_string(c.difficulty) + "-" + std::to_string(c.bonusType) + "-" +
                           std::to_string(c.seed) + (jitter ? "-jitter" : "") + ".json";
        std::ofstream f(out + "/" + name, std::ios::binary);
        f << json << "\n";
        if (!f) {
            std::fprintf(stderr, "record-replays: cannot write %s/%s\n", out.c_str(), name.c_str());
            code = 1;
            continue;
        }
        std::printf("%s %lld\n", name.c_str(), total);
    }
    std::filesystem::remove_all(scratch, ec);
    return code;
}
