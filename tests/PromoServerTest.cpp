// The banner server, the real binary on 127.0.0.1: what the browser build
// needs of it (CORS), and what it must survive on the open internet: slow and
// idle connections, huge bodies, hostile log text, links out of its folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kList = "/Velmora/php/getstatistic.php";
constexpr double kMemoryBoundMiB = 100;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A field of /proc/PID/status in MiB (VmRSS now, VmHWM the peak).
double statusMiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1;
}

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

// What the server answers on FD until it closes, or until WAIT has passed.
std::string receive(int fd, std::chrono::milliseconds wait) {
    std::string got;
    const auto until = Clock::now() + wait;
    char buf[4096];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (poll(&p, 1, int(std::max<long long>(left, 1))) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
    }
    return got;
}

// One request on a fresh connection, the answer as the server sent it.
std::string exchange(int port, const std::string& request, std::chrono::milliseconds wait = 2000ms) {
    const int fd = connectTo(port);
    if (fd < 0) return {};
    sendAll(fd, request);
    std::string got = receive(fd, wait);
    close(fd);
    return got;
}

// Whether the server has closed FD (what is left to read is read and dropped).
bool closedByServer(int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

class PromoServer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("promo-server-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "pics");
    }
    void TearDown() override {
        stop();
        fs::remove_all(dir_);
    }

    // Starts the server on a free port; its log goes to a file the test reads.
    void start(std::vector<std::string> args) {
        log_ = dir_ / "server.log";
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            FILE* out = std::fopen(log_.c_str(), "w");
            if (!out) _exit(126);
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(SIXPOCKETS_PROMO_SERVER), const_cast<char*>("--port"),
                                       const_cast<char*>("0")};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(SIXPOCKETS_PROMO_SERVER, argv.data());
            _exit(127);
        }
        // "promo-server: listening on http://127.0.0.1:PORT (...)"
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            const std::string text = readAll(log_);
            const auto at = text.find("listening on http://127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                port_ = std::stoi(text.substr(at + 30));
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        ASSERT_GT(port_, 0) << readAll(log_);
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    // The banner list asked for on a fresh connection; true when the answer
    // (200 and a body) came within one second.
    bool probe() {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1, 0);
        client.set_read_timeout(1, 0);
        client.set_write_timeout(1, 0);
        const auto begin = Clock::now();
        auto res = client.Post(kList, "select=statistic&codeep=1234567", "application/x-www-form-urlencoded");
        return res && res->status == 200 && !res->body.empty() && Clock::now() - begin < 1s;
    }

    void picture(const std::string& name) {
        // Not a decodable picture: the server never looks inside.
        std::ofstream(dir_ / "pics" / name) << "picture " << name;
    }

    fs::path dir_, log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST_F(PromoServer, ListPicturesAndPreflightCarryCorsHeaders) {
    start({"--demo"});
    httplib::Client client("127.0.0.1", port_);
    const httplib::Headers origin = {{"Origin", "http://127.0.0.1:8000"}};

    auto list = client.Post(kList, origin, "select=statistic&id=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->get_header_value("Access-Control-Allow-Origin"), "*");
    auto first = list->body.substr(0, list->body.find(';'));
    auto picture = first.substr(first.find('^') + 1);
    picture = picture.substr(0, picture.find('^'));
    ASSERT_EQ(picture.rfind("http://127.0.0.1:", 0), 0u) << list->body;
    picture = picture.substr(picture.find('/', 7));

    auto pic = client.Get(picture, origin);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Access-Control-Allow-Origin"), "*");

    // Refusals and missing pictures carry them too, so the page sees the code, not a CORS error.
    for (const auto& res : {client.Post(kList, origin, "select=other", "text/plain"),
                            client.Get("/pics/missing.png", origin)}) {
        ASSERT_TRUE(res);
        EXPECT_GE(res->status, 400);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }

    auto preflight = client.Options(kList, {{"Origin", "http://127.0.0.1:8000"},
                                            {"Access-Control-Request-Method", "POST"},
                                            {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
}

TEST_F(PromoServer, PublicUrlStartsThePictureAddresses) {
    picture("ball.png");
    start({"--dir", (dir_ / "pics").string(), "--public-url", "https://banners.example.org/"});
    httplib::Client client("127.0.0.1", port_);
    auto list = client.Post(kList, "select=statistic", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "ball^https://banners.example.org/pics/ball.png^https://banners.example.org/");
}

// The list form is a few hundred bytes: a body is taken up to 16 KiB however
// it is framed, and beyond that refused with 413 and the connection closed.
TEST_F(PromoServer, BodiesAreTakenUpToTheLimitHoweverFramed) {
    picture("ball.png");
    start({"--dir", (dir_ / "pics").string()});
    const std::string head = std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n";
    auto form = [](std::size_t size) {
        std::string f = "select=statistic&pad=";
        return f + std::string(size - f.size(), 'x');
    };
    auto chunked = [](const std::string& body, std::size_t piece) {
        std::string out;
        for (std::size_t at = 0; at < body.size(); at += piece) {
            const std::string part = body.substr(at, piece);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            out += size + part + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    const std::size_t limit = 16 * 1024;
    const struct {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"length at the limit", head + "Content-Length: " + std::to_string(limit) + "\r\n\r\n" + form(limit), " 200 "},
        {"length one byte over", head + "Content-Length: " + std::to_string(limit + 1) + "\r\n\r\n" + form(limit + 1),
         " 413 "},
        {"chunked at the limit", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(form(limit), 1000), " 200 "},
        {"chunked one byte over", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(form(limit + 1), 1000), " 413 "},
        {"one chunk far over", head + "Transfer-Encoding: chunked\r\n\r\n40000000\r\n" + std::string(20000, 'x'),
         " 413 "},
        {"two lengths", head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nab&cd", " 400 "},
        {"length and chunked", head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", " 400 "},
        {"a length that is no number", head + "Content-Length: 12abc\r\n\r\n", " 413 "},
        {"a head over 8 KiB", head + "X-Pad: " + std::string(9000, 'p') + "\r\n\r\n", " 431 "},
    };
    for (const auto& c : cases) {
        const std::string answer = exchange(port_, c.request);
        EXPECT_EQ(answer.substr(0, 13), std::string("HTTP/1.1") + c.status) << c.what << "\n" << answer.substr(0, 200);
        if (std::string(c.status) == " 200 ") {
            EXPECT_NE(answer.find("ball^"), std::string::npos) << c.what;
        }
    }
}

// 413 comes from Content-Length alone: the client that announces 200 MB and
// sends none of it gets its answer at once.
TEST_F(PromoServer, TooLargeIsAnsweredBeforeTheBody) {
    start({"--demo"});
    const int fd = connectTo(port_);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nContent-Length: 209715200\r\n\r\n"));
    const std::string answer = receive(fd, 1000ms);
    close(fd);
    EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 413 ") << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
}

// Connections that trickle a byte at a time or never send anything are held
// no longer than the request deadline, a flood of them beyond the cap drops
// the oldest, and all the while a new client is answered within a second.
TEST_F(PromoServer, SlowAndIdleConnectionsCannotStopIt) {
    picture("ball.png");
    start({"--dir", (dir_ / "pics").string(), "--request-timeout", "2"});
    const std::string trickle = std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nX-Slow: ";

    // 60 trickling and 14 half-open connections, a byte every 200 ms for 3.6 s.
    std::vector<int> trickling, idle;
    for (int i = 0; i < 60; ++i) {
        trickling.push_back(connectTo(port_));
        ASSERT_GE(trickling.back(), 0);
        send(trickling.back(), trickle.data(), trickle.size(), MSG_NOSIGNAL);
    }
    for (int i = 0; i < 14; ++i) {
        idle.push_back(connectTo(port_));
        ASSERT_GE(idle.back(), 0);
    }
    const auto opened = Clock::now();
    int probes = 0, answered = 0;
    for (int round = 0; round < 18; ++round) {
        for (int fd : trickling) send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (round % 3 == 0) {
            ++probes;
            answered += probe();
        }
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(answered, probes);
    // The 2 s deadline has passed well before now (3.6 s): every one was dropped.
    ASSERT_GT(Clock::now() - opened, 3s);
    int dropped = 0;
    for (int fd : trickling) dropped += closedByServer(fd);
    for (int fd : idle) dropped += closedByServer(fd);
    EXPECT_EQ(dropped, 74);
    for (int fd : trickling) close(fd);
    for (int fd : idle) close(fd);

    // 300 connections opened and left idle, three times the cap: the oldest
    // make room for the newest, so the probe after them gets in.
    std::vector<int> flood;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectTo(port_);
        if (fd >= 0) flood.push_back(fd);
        if (i % 100 == 99) {
            EXPECT_TRUE(probe()) << "after " << i + 1 << " idle connections";
        }
    }
    EXPECT_TRUE(probe());
    int floodDropped = 0;
    std::this_thread::sleep_for(100ms);
    for (int fd : flood) floodDropped += closedByServer(fd);
    EXPECT_GE(floodDropped, 200);  // the cap is 100
    for (int fd : flood) close(fd);
    EXPECT_LT(statusMiB(pid_, "VmHWM"), kMemoryBoundMiB);
}

// Clients that ask for a picture and never read it: when every connection
// is an answer left untaken, the oldest of those makes room for a new client.
TEST_F(PromoServer, ClientsThatNeverReadCannotStopIt) {
    {
        std::ofstream big(dir_ / "pics" / "big.png", std::ios::binary);
        big << std::string(16 * 1024 * 1024, 'p');  // more than any socket buffer holds
    }
    start({"--dir", (dir_ / "pics").string(), "--max-connections", "10"});
    const std::string get = "GET /pics/big.png HTTP/1.1\r\nHost: t\r\n\r\n";
    std::vector<int> stalled;
    for (int i = 0; i < 30; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        const int small = 4096;  // a window the answer cannot pass
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(std::uint16_t(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_TRUE(sendAll(fd, get));
        stalled.push_back(fd);
        if (i % 10 == 9) {
            EXPECT_TRUE(probe()) << "after " << i + 1 << " clients that never read";
        }
    }
    EXPECT_TRUE(probe());
    EXPECT_LT(statusMiB(pid_, "VmHWM"), kMemoryBoundMiB);
    for (int fd : stalled) close(fd);
}

// Several 200 MB bodies at once, over and over, framed every way: memory stays
// bounded and a new client is still answered within a second.
TEST_F(PromoServer, HugeBodiesCannotStopIt) {
    picture("ball.png");
    start({"--dir", (dir_ / "pics").string()});
    const std::size_t huge = 200u * 1024 * 1024;
    const std::string lengthHead = std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nContent-Length: " +
                                   std::to_string(huge) + "\r\n\r\n";
    const std::string chunkedHead = std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string noLengthHead = std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\n\r\n";
    const std::string otherPathHead = "POST /upload HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string block(64 * 1024, 'z');
    char chunkSize[32];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", block.size());
    const std::string chunk = chunkSize + block + "\r\n";

    std::atomic<bool> done{false};
    std::atomic<int> finished{0};
    auto sender = [&](const std::string& head, const std::string& piece) {
        // Three rounds, each until the server closes, 200 MB are sent, or 5 s pass.
        for (int round = 0; round < 3 && !done; ++round) {
            const int fd = connectTo(port_);
            if (fd < 0) continue;
            bool ok = sendAll(fd, head);
            const auto until = Clock::now() + 5s;
            for (std::size_t sent = 0; ok && sent < huge && Clock::now() < until; sent += piece.size()) {
                ok = sendAll(fd, piece);
            }
            close(fd);
        }
        ++finished;
    };
    std::vector<std::thread> senders;
    for (int i = 0; i < 2; ++i) {
        senders.emplace_back(sender, lengthHead, block);
        senders.emplace_back(sender, chunkedHead, chunk);
        senders.emplace_back(sender, noLengthHead, block);
        senders.emplace_back(sender, otherPathHead, chunk);
    }
    int probes = 0, answered = 0;
    double peakRss = 0;
    const auto until = Clock::now() + 20s;
    // At least ten probes, and on until every sender is through (or 20 s).
    for (int i = 0; i < 200 && Clock::now() < until && (i < 10 || finished < int(senders.size())); ++i) {
        ++probes;
        answered += probe();
        peakRss = std::max(peakRss, statusMiB(pid_, "VmRSS"));
        std::this_thread::sleep_for(100ms);
        if (Clock::now() + 5s > until) done = true;  // the senders finish their current round
    }
    done = true;
    for (auto& t : senders) t.join();
    EXPECT_EQ(answered, probes);
    EXPECT_GE(probes, 10);
    EXPECT_LT(peakRss, kMemoryBoundMiB);
    EXPECT_LT(statusMiB(pid_, "VmHWM"), kMemoryBoundMiB);
    EXPECT_TRUE(probe());
    // Bodies are never logged.
    EXPECT_EQ(readAll(log_).find("zzzz"), std::string::npos);
}

// A client cannot put a line break, a terminal escape or any control
// character into the log, nor a body at all.
TEST_F(PromoServer, LogLinesAreEscaped) {
    picture("ball.png");
    start({"--dir", (dir_ / "pics").string()});
    const std::string form = "select=statistic&x=SECRET-FORM%0aFAKE-LINE-2%1b%5b2J\nFAKE-LINE-3";
    const std::string requests[] = {
        "GET /pics/\x1b[2J\x1b]0;owned\x07 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
        "GET /a\rFAKE-LINE-1 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
        "GET /b HTTP/1.1\r\nHost: t\r\nX-Bad\x1b[31m: 1\r\nConnection: close\r\n\r\n",
        "GET /caf\xc3\xa9\xc2\x9b" "31m HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
        "BR\x1b[0mEW /c HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
        std::string("POST ") + kList + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\nContent-Length: " +
            std::to_string(form.size()) + "\r\n\r\n" + form,
    };
    for (const std::string& r : requests) EXPECT_FALSE(exchange(port_, r).empty());
    stop();
    const std::string log = readAll(log_);
    for (std::size_t i = 0; i < log.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(log[i]);
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c) << " at " << i << " of\n" << log;
    }
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) EXPECT_NE(line.rfind("FAKE-LINE", 0), 0u) << line;
    EXPECT_NE(log.find("/pics/\\x1b[2J\\x1b]0;owned\\x07"), std::string::npos) << log;
    EXPECT_NE(log.find("/caf\\xc3\\xa9\\xc2\\x9b31m"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET-FORM"), std::string::npos) << log;
}

// Only regular files inside --dir, links resolved, are listed or served.
TEST_F(PromoServer, NothingOutsideTheFolderIsServed) {
    const fs::path pics = dir_ / "pics", outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.png") << "SECRET-BYTES";
    std::ofstream(outside / "secret.link") << "https://secret.example/\n";
    picture("ball.png");
    fs::create_symlink(outside / "secret.png", pics / "evil.png");
    fs::create_symlink("../outside/secret.png", pics / "relative.png");
    fs::create_symlink("ball.png", pics / "alias.png");  // a link that stays inside is a picture
    fs::create_symlink(outside / "secret.link", pics / "ball.link");
    fs::create_directories(pics / "folder.png");
    ASSERT_EQ(mkfifo((pics / "fifo.png").c_str(), 0600), 0);
    start({"--dir", pics.string()});

    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(2, 0);
    auto list = client.Post(kList, "select=statistic", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(list->body, "alias^" + base + "/pics/alias.png^" + base + "/;ball^" + base + "/pics/ball.png^" + base + "/");

    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/pics/ball.png", 200},         {"/pics/alias.png", 200},       {"/pics/evil.png", 404},
        {"/pics/relative.png", 404},     {"/pics/folder.png", 404},      {"/pics/fifo.png", 404},
        {"/pics/..%2foutside%2fsecret.png", 404}, {"/pics/%2e%2e/outside/secret.png", 404},
        {"/pics/ball.link", 404},
    };
    for (const auto& c : cases) {
        auto res = client.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->body.find("SECRET"), std::string::npos) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(res->body, "picture ball.png") << c.path;
        }
    }
}

}  // namespace
