// The real binary against a banner server that misbehaves (refused, 404,
// 500, hang, drip, 100 MB, garbage, 400 large pictures, the SVG behind a JPEG
// start, names that try to leave the data directory): it always reaches the
// menu and plays at the table, its memory stays bounded, and it writes
// nothing outside its data directory. All servers are on 127.0.0.1 and
// started here.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/Format.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "support/HostileServer.h"
#include "support/LoopbackServer.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIXPOCKETS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIXPOCKETS_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
namespace fmt = platform::format;
using support::hostile::Mode;

std::string read(const fs::path& p) { return support::readWhole(p.string()); }
using support::occurrences;

// A port nothing listens on: bound, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class HostileServer : public ::testing::TestWithParam<Mode> {};

TEST_P(HostileServer, ReachesTheMenuAndTheTableWithBoundedMemoryAndWritesOnlyItsData) {
    const std::string mode = GetParam().name;
    support::Harness h;
    const fs::path sandbox = h.dataDir();
    for (const char* d : {"home", "cwd", "tmp", "data"}) fs::create_directories(sandbox / d);
    const std::string token = "hostile" + std::to_string(::getpid());

    std::unique_ptr<support::LoopbackServer> loopback;
    std::unique_ptr<support::hostile::Server> hostile;
    // On every way out: wake the hanging handlers, then stop the server
    // thread, before either is destroyed.
    struct StopFirst {
        std::unique_ptr<support::LoopbackServer>& l;
        std::unique_ptr<support::hostile::Server>& s;
        ~StopFirst() {
            if (s) s->stop();
            if (l) l->stop();
        }
    } stopFirst{loopback, hostile};
    std::string url;
    if (mode == "refused") {
        url = "http://127.0.0.1:" + std::to_string(closedPort());
    } else {
        loopback = std::make_unique<support::LoopbackServer>();
        hostile = std::make_unique<support::hostile::Server>(**loopback, mode, token);
        ASSERT_FALSE(hostile->largePng().empty());
        // A stopped server must not wait for its hanging handlers.
        (*loopback)->set_read_timeout(2, 0);
        (*loopback)->set_write_timeout(2, 0);
        loopback->start();
        url = loopback->url("");
        hostile->setBase(url);
    }

    const fs::path log = sandbox / "game.log";
    pid_t pid = support::spawnGame({{"--headless", "--fast", "--autoplay", "--seed", "5", "--data-dir",
                                     (sandbox / "data").string(), "--server-host", url},
                                    {{"HOME", (sandbox / "home").string()}, {"TMPDIR", (sandbox / "tmp").string()}},
                                    {"XDG_DATA_HOME", "SIXPOCKETS_DATA_DIR", "SIXPOCKETS_SERVER_HOST"},
                                    (sandbox / "cwd").string(),
                                    log.string()});
    ASSERT_GT(pid, 0);

    // Enough level ends that a picture per level would have piled up.
    const int wantLevelEnds = mode == "many_large"                                      ? 30
                              : mode == "hand_made"                                     ? 12
                              : mode == "svg_in_jpeg" || mode.rfind("name_", 0) == 0 ? 10
                                                                                        : 3;
    const int wantPictures = mode == "many_large" ? 10 : mode == "hand_made" ? 5 : 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int levelEnds = 0;
    bool played = false;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        levelEnds = occurrences(read(log), "включается реклама");
        played = read(sandbox / "data" / "topdata_v3.svd").find("&Player&") != std::string::npos;
        // A picture not ready when its window opens waits for a later turn, so
        // a busy machine needs more level ends for the same pictures: wait for them.
        const bool pictures = !hostile || hostile->pictureRequests() >= wantPictures;
        if (played && levelEnds >= wantLevelEnds && pictures) break;
    }
    ::kill(pid, SIGTERM);  // SDL turns it into a quit
    const support::Exit exit = support::waitGame(pid);
    if (hostile) hostile->stop();
    const std::string output = read(log);

    EXPECT_TRUE(exit.exited && exit.code == 0) << "signal " << exit.signal << "\n" << output.substr(0, 4000);
    EXPECT_TRUE(played) << "a game was played at the table and the menu reached again\n" << output.substr(0, 4000);
    EXPECT_GE(levelEnds, wantLevelEnds);
#ifndef SIXPOCKETS_ASAN
    // Without the sanitizer's own bookkeeping: 3.9 GB when every picture was kept.
    EXPECT_LT(exit.maxRssKb, 160 * 1024) << "peak resident memory in KiB";
#endif
    std::printf("%s: %d level ends, peak memory %ld KiB\n", mode.c_str(), levelEnds, exit.maxRssKb);

    // Nothing outside the data directory; nothing with the escaping names anywhere.
    for (const auto& e : fs::recursive_directory_iterator(sandbox)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), sandbox);
        const bool inData = *rel.begin() == "data";
        EXPECT_TRUE(inData || rel == "game.log") << rel;
    }
    for (const auto& e : fs::directory_iterator("/tmp")) {
        EXPECT_EQ(e.path().filename().string().find("absolute-" + token), std::string::npos) << e.path();
    }
    for (const auto& e : fs::directory_iterator(sandbox / "data")) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name.substr(0, 4), "name") << "a NUL cut a banner's name short";
        EXPECT_EQ(name.find("escape-"), std::string::npos) << name;
    }
    // The game's own files hold what the game writes, not a picture.
    for (const auto& line : fmt::split(read(sandbox / "data" / "topdata_v3.svd"), '\n')) {
        if (!line.empty()) {
            EXPECT_EQ(fmt::split(line, '&').size(), 14u) << line;
        }
    }

    if (mode == "many_large") {
        // A picture that is not ready when the window opens keeps its turn, so under load fewer are fetched.
        EXPECT_GE(hostile->pictureRequests(), wantPictures) << "many different large pictures went through";
        EXPECT_FALSE(output.find("image too large") != std::string::npos) << "2048 x 2048 is within the cap";
    }
    if (mode.rfind("name_", 0) == 0) {
        EXPECT_EQ(hostile->pictureRequests(), 1) << "only the plain name is downloaded";
        EXPECT_EQ(output.find("banner picture does not decode"), std::string::npos) << "nothing else is read as a picture";
    }
    // Pictures decode on the worker thread: the frame never waits for one.
    // The game's own log says how long its longest frame took, and how much
    // of that the main thread spent on the CPU: the second is what a decode
    // on the main thread would show, whatever else the machine is doing.
    if (mode == "many_large" || mode == "scan_bomb" || mode == "hand_made") {
        const size_t at = output.rfind("longest frame ");
        ASSERT_NE(at, std::string::npos) << output.substr(0, 4000);
        const double wall = std::atof(output.c_str() + at + 14);
        const size_t cpuAt = output.find("on the CPU ", at);
        ASSERT_NE(cpuAt, std::string::npos);
        const double cpu = std::atof(output.c_str() + cpuAt + 11);
        std::printf("%s: longest frame %.1f ms, on the CPU %.1f ms\n", mode.c_str(), wall, cpu);
#ifndef SIXPOCKETS_ASAN
        EXPECT_LT(cpu, 100.0) << output.substr(at, 80);
#endif
    }
    if (mode == "scan_bomb") {
        EXPECT_NE(output.find("banner picture does not decode: too many scans: 20001"), std::string::npos);
        EXPECT_EQ(hostile->pictureRequests(), 1) << "refused once, not fetched again";
    }
    if (mode == "hand_made") {
        EXPECT_GE(hostile->pictureRequests(), wantPictures);
        EXPECT_GE(occurrences(output, "\n[info] 525\n") + occurrences(output, "\n[info] 435\n") + occurrences(output, "\n[info] 16\n"), 3)
            << "pictures decoded and shown";
    }
    if (mode == "svg_in_jpeg") {
        // Each broken file is tried once, not again at every level end.
        EXPECT_LE(occurrences(output, "banner picture does not decode"), 20);
        EXPECT_LE(hostile->pictureRequests(), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileServer, ::testing::ValuesIn(support::hostile::kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
