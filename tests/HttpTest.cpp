// The web client against servers this test starts on 127.0.0.1. The client
// is polled from the test thread, as the game loop would, with a bounded
// number of short waits.
#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Http.h"
#include "support/LoopbackServer.h"
#include "support/TestCerts.h"
#include "game/Version.h"

using platform::Http;
using platform::HttpRequest;
using platform::HttpSettings;
using support::LoopbackServer;

namespace {

// Polls until the request is done; about five seconds at most.
int pollUntilDone(Http& http, const HttpRequest& request) {
    // The count comes back for the caller to judge; running out of turns looks the same as
    // finishing on the last one, so callers check done() themselves. A request that is already
    // done gives 0. Each turn sleeps at least 1 ms, so a slow machine stretches the wait.
    int polls = 0;
    for (; polls < 5000 && !request.done(); ++polls) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return polls;
}

// A bare TCP listener for what no well-behaved HTTP server does.
class RawListener {
public:
    // NeverAccept starts no thread at all. CloseAfterRequest serves a single connection: it reads
    // up to the blank line that ends the headers, then closes without sending a byte.
    enum class Mode { NeverAccept, CloseAfterRequest };

    // ASSERT macros cannot be used in a constructor, so a failure is recorded with ADD_FAILURE and
    // an early return. The object then has port 0 and no thread, which the destructor copes with.
    explicit RawListener(Mode mode) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is zero, so bind lets the kernel pick a free one, and getsockname
        // writes the choice back into addr. The order matters: the port must be known and
        // listening before url() is handed to a client.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        port_ = ntohs(addr.sin_port);
        // The kernel completes the handshake of an unaccepted connection, so
        // NeverAccept looks like a server that never answers.
        if (mode == Mode::CloseAfterRequest) thread_ = std::thread([this] { answerOnceWithNothing(); });
    }
    ~RawListener() {
        // Join before close: the thread still polls and accepts on fd_. The join ends even if no
        // client ever came, because the waits in answerOnceWithNothing have a five second limit.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void answerOnceWithNothing() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return;
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char buffer[1024];
        pollfd c{client, POLLIN, 0};
        // The search runs over everything received so far, because the blank line may be split
        // between two recv calls. Closing, a receive error or five silent seconds also end the
        // loop. Only headers are awaited, which is enough for the GET that uses this mode.
        while (request.find("\r\n\r\n") == std::string::npos && ::poll(&c, 1, 5000) == 1) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A port nobody listens on: bound once to learn a free number, then closed.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    // bind was given port 0, so the number exists only in the kernel until getsockname fetches it.
    // That has to happen while the socket is still open.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// A network error and an HTTP error exclude each other: here no usable response came through. The
// body must be empty even if part of it had already arrived, as when the size cap stops a chunked
// transfer midway.
void expectNetworkError(const HttpRequest& request) {
    EXPECT_TRUE(request.done());
    EXPECT_TRUE(request.networkError);
    EXPECT_FALSE(request.httpError);
    EXPECT_FALSE(request.errorText.empty());
    EXPECT_TRUE(request.body.empty());
}

void expectSuccess(const HttpRequest& request) {
    EXPECT_TRUE(request.done());
    EXPECT_FALSE(request.networkError) << request.errorText;
    EXPECT_FALSE(request.httpError) << request.errorText;
    EXPECT_EQ(request.status, 200);
}

// Each test gets its own server and fresh recorded values. Handlers run on the server's side while
// the test thread polls, so whatever they write is read and written under seenMutex.
class HttpTest : public ::testing::Test {
protected:
    // Routes are registered first and the server is started last, so no request can meet a
    // half-filled route table.
    void SetUp() override {
        server->Post("/Velmora/php/getstatistic.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(seenMutex);
            seenBody = req.body;
            seenContentType = req.get_header_value("Content-Type");
            seenUserAgent = req.get_header_value("User-Agent");
            res.set_content("one^http://127.0.0.1/one.png^http://127.0.0.1/", "text/plain");
        });
        server->Post("/rating/v1/games", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(seenMutex);
            seenBody = req.body;
            seenContentType = req.get_header_value("Content-Type");
            seenExpect = req.get_header_value("Expect");
            // The limit lies between the sizes JsonPostSendsTheBodyAsItIsWithItsType sends: about
            // 40 and 60000 bytes get 201, about 80000 gets 413. The body is recorded before the
            // refusal, so the test can compare it in both cases.
            res.status = req.body.size() > 70000 ? 413 : 201;
            res.set_content("{\"score\":1,\"rank\":1}", "application/json");
        });
        server->Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            std::string bytes;
            for (int i = 0; i < 256; ++i) bytes += char(i);
            res.set_content(bytes, "application/octet-stream");
        });
        server->Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        // Only the status is set, with no Location header, so even /status/301 gives a client
        // nowhere to go.
        server->Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page", "text/plain");
        });
        server->Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
        });
        // Chunked encoding announces no total length, so the client can notice an oversized body
        // only by counting what arrives.
        server->Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("application/octet-stream",
                                             [total, sent = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
                                                 const std::string piece(std::min<std::size_t>(512, total - sent), 'x');
                                                 sent += piece.size();
                                                 sink.write(piece.data(), piece.size());
                                                 if (sent == total) sink.done();
                                                 return true;
                                             });
        });
        server->Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        // The status comes from the query so that one route covers every redirect code. The GET
        // route above leaves it at the library's default, 302.
        server->Post("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("code")));
        });
        server->Post("/sink", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(seenMutex);
            ++sinkPosts;
            res.set_content("taken", "text/plain");
        });
        // Some redirect codes let a client turn a POST into a GET. Such a follow would not raise
        // sinkPosts, but it would end here with a 200, which the status checks in the test would
        // catch.
        server->Get("/sink", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
        server->Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Three redirects in a row, 3 to 2 to 1 to /bytes, so a client that follows them all ends
        // with the 256 byte body.
        server->Get("/hops/3", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hops/2"); });
        server->Get("/hops/2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hops/1"); });
        server->Get("/hops/1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bytes"); });
        server.start();
    }

    // The client lives only for this call, while the request is shared and outlives it. If polling
    // runs out first, destroying the client ends the request as a network error, so the caller
    // still gets a finished one.
    std::shared_ptr<HttpRequest> fetch(const std::string& url, HttpSettings settings = {}) {
        Http http(settings);
        auto request = http.getBytes(url);
        pollUntilDone(http, *request);
        return request;
    }

    LoopbackServer server;
    std::mutex seenMutex;
    // These hold the values of the latest recorded request, not a history. A test that sends
    // several must compare after each one.
    std::string seenBody, seenContentType, seenUserAgent, seenExpect;
    int sinkPosts = 0;
};

TEST_F(HttpTest, FormPostKeepsFieldOrderAndEscapesValues) {
    HttpSettings settings;
    settings.userAgent = game::kUserAgent;
    Http http(settings);
    auto request = http.postForm(server.url("/Velmora/php/getstatistic.php"),
                                 {{"select", "statistic"},
                                  {"codeep", "1234567"},
                                  {"mylang", "en-US"},
                                  {"ver", game::kVersionText},
                                  {"res", "1080x1920"},
                                  {"odd", "a&b=c;d^\xC3\xA9/?+"},
                                  {"blank", ""}});
    pollUntilDone(http, *request);
    expectSuccess(*request);
    EXPECT_EQ(request->text(), "one^http://127.0.0.1/one.png^http://127.0.0.1/");

    std::lock_guard<std::mutex> lock(seenMutex);
    // A space becomes %20, not a plus sign, and a real plus becomes %2B. The two UTF-8 bytes C3 A9
    // are escaped one by one, and an empty value keeps its name and equals sign.
    EXPECT_EQ(seenBody,
              "select=statistic&codeep=1234567&mylang=en-US&ver=v%20" + std::string(game::kVersion) + "&res=1080x1920"
              "&odd=a%26b%3Dc%3Bd%5E%C3%A9%2F%3F%2B&blank=");
    EXPECT_EQ(seenContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seenUserAgent, game::kUserAgent);
}

// A replay is tens of kilobytes: the body goes whole, at once (no wait for
// a 100 Continue), with its type, and a refusal keeps its status.
TEST_F(HttpTest, JsonPostSendsTheBodyAsItIsWithItsType) {
    struct Case {
        std::size_t bytes;
        long status;
    };
    for (const Case c : {Case{40, 201}, Case{60000, 201}, Case{80000, 413}}) {
        SCOPED_TRACE(c.bytes);
        // The fixed text before the padding is 20 bytes and the closing quote and brace add 2, so
        // Case{40} sends 42 bytes. A case below 20 would wrap the unsigned subtraction. The
        // two-byte Cyrillic letter shows that text beyond ASCII is not rewritten.
        std::string json = "{\"name\":\"\xD0\x98\",\"pad\":\"" + std::string(c.bytes - 20, 'x') + "\"}";
        Http http;
        auto request = http.postJson(server.url("/rating/v1/games"), json);
        pollUntilDone(http, *request);
        EXPECT_EQ(request->status, c.status);
        EXPECT_EQ(request->httpError, c.status != 201);
        EXPECT_FALSE(request->networkError) << request->errorText;
        // The lock ends with each turn of the loop; held any longer, it would block the handler of
        // the next post.
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_EQ(seenBody, json);
        EXPECT_EQ(seenContentType, "application/json");
        // A header that is absent reads as an empty string, so this says that no Expect header was
        // sent.
        EXPECT_EQ(seenExpect, "");
    }
}

TEST_F(HttpTest, GetReturnsTheBodyByteForByte) {
    auto request = fetch(server.url("/bytes"));
    expectSuccess(*request);
    ASSERT_EQ(request->body.size(), 256u);
    // The values 0 to 255 include NUL, CR and LF, so a body handled as a C string or as text lines
    // would fail here. The elements must compare as unsigned, or everything from 128 up would
    // differ.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(request->body[i], i);
}

TEST_F(HttpTest, EmptyBodyIsASuccess) {
    auto request = fetch(server.url("/empty"));
    // An empty body is not a failure sign by itself; the two error flags and the status decide.
    expectSuccess(*request);
    EXPECT_TRUE(request->body.empty());
}

TEST_F(HttpTest, ErrorStatusesAreHttpErrors) {
    // 301 is in the list because a redirect status without a target cannot be followed and must
    // surface as an HTTP error, even though this GET is allowed to follow redirects.
    for (int status : {404, 500, 403, 301}) {
        SCOPED_TRACE(status);
        auto request = fetch(server.url("/status/" + std::to_string(status)));
        EXPECT_TRUE(request->done());
        EXPECT_TRUE(request->httpError);
        EXPECT_FALSE(request->networkError);
        EXPECT_EQ(request->status, status);
        EXPECT_EQ(request->errorText, "HTTP " + std::to_string(status));
    }
}

TEST_F(HttpTest, FormPostToAnErrorStatusIsAnHttpError) {
    Http http;
    // /status is registered for GET only, so the 404 is the server's own answer to a POST with no
    // matching route.
    auto request = http.postForm(server.url("/status/404"), {{"select", "statistic"}});
    pollUntilDone(http, *request);
    EXPECT_TRUE(request->httpError);
    EXPECT_EQ(request->status, 404);
}

TEST_F(HttpTest, BodyCapAbortsTheTransfer) {
    HttpSettings small;
    small.maxBodyBytes = 1000;
    struct Case {
        const char* path;
        bool ok;
    };
    // The cap is inclusive. In the 4096 byte case the pieces are 512 bytes each, so the second
    // brings the count to 1024 and crosses the cap of 1000.
    const Case cases[] = {
        {"/size/1000", true},      // exactly the cap
        {"/size/1001", false},     // announced length over the cap
        {"/chunked/1000", true},
        {"/chunked/4096", false},  // no length announced: caught while receiving
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = fetch(server.url(c.path), small);
        if (c.ok) {
            expectSuccess(*request);
            EXPECT_EQ(request->body.size(), 1000u);
        } else {
            expectNetworkError(*request);
            EXPECT_EQ(request->errorText, "body too large");
        }
    }
}

TEST_F(HttpTest, RedirectsAreFollowedAFewTimesOnly) {
    auto threeHops = fetch(server.url("/hops/3"));
    expectSuccess(*threeHops);
    EXPECT_EQ(threeHops->body.size(), 256u);

    // /loop always points back to itself, so only the client's own redirect limit can end this. It
    // counts as a network error, not as an HTTP error with the 3xx.
    auto endless = fetch(server.url("/loop"));
    expectNetworkError(*endless);
}

// A post's body goes only where it was sent: a redirect ends it as an HTTP
// error with the 3xx, and its target never sees the body. A GET that asks
// for it refuses redirects alike.
TEST_F(HttpTest, PostsAndRefusingGetsNeverFollowARedirect) {
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        Http http;
        const std::string to = server.url("/sink");
        // Both posts are started before any polling, so they share one client. The target address
        // goes into the query unescaped, which works because it contains no ampersand.
        auto form = http.postForm(server.url("/redirect?code=" + std::to_string(code) + "&to=" + to), {{"a", "1"}});
        auto json = http.postJson(server.url("/redirect?code=" + std::to_string(code) + "&to=" + to), "{\"secret\":1}");
        pollUntilDone(http, *form);
        pollUntilDone(http, *json);
        for (const auto* r : {form.get(), json.get()}) {
            EXPECT_TRUE(r->httpError);
            EXPECT_EQ(r->status, code);
        }
        // Following is the default for a GET, so refusal has to be asked for. The expected status
        // is 302 whatever the loop's code is, because this request passes no code.
        auto get = http.getBytes(server.url("/redirect?to=" + to), Http::Redirects::Refuse);
        pollUntilDone(http, *get);
        EXPECT_TRUE(get->httpError);
        EXPECT_EQ(get->status, 302);
    }
    std::lock_guard<std::mutex> lock(seenMutex);
    // Checked once for all ten posts. 307 and 308 matter most here, since they tell a client to
    // repeat the same method and body at the new address.
    EXPECT_EQ(sinkPosts, 0);
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreReached) {
    // The first two give the forbidden scheme directly, the last two reach it through a redirect
    // from an allowed address. Both paths need the check, since the scheme can change after the
    // request has started.
    const std::string refused[] = {
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
        server.url("/redirect?to=file:///etc/hostname"),
        server.url("/redirect?to=ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"),
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        auto request = fetch(url);
        expectNetworkError(*request);
    }
    // The same redirect to an http address goes through.
    expectSuccess(*fetch(server.url("/redirect?to=" + server.url("/bytes"))));
}

TEST_F(HttpTest, DroppedRequestFinishesQuietly) {
    Http http;
    // A weak pointer watches the request without keeping it alive, so it can show when the last
    // owner lets go.
    std::weak_ptr<HttpRequest> watch;
    {
        auto request = http.getBytes(server.url("/bytes"));
        watch = request;
    }
    // The caller's handle is gone, yet the client still holds the request and carries it to its
    // end. Once it is finished the client must drop it too, which the expired pointer below
    // confirms.
    EXPECT_EQ(http.pending(), 1u);
    for (int i = 0; i < 5000 && http.pending() > 0; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_TRUE(watch.expired());
}

TEST(HttpFailureTest, RefusedConnectionIsANetworkError) {
    Http http;
    auto request = http.getBytes("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    pollUntilDone(http, *request);
    expectNetworkError(*request);
    // No response arrived, so there is no status to report and the field stays 0.
    EXPECT_EQ(request->status, 0);
}

TEST(HttpFailureTest, SilentServerTimesOutWithoutBlockingPoll) {
    RawListener silent(RawListener::Mode::NeverAccept);
    HttpSettings quick;
    // Well below the roughly five seconds pollUntilDone allows, so the client's own timeout ends
    // the request and not the end of polling.
    quick.totalTimeoutMs = 1000;
    Http http(quick);
    auto request = http.postForm(silent.url(), {{"select", "statistic"}});
    const int polls = pollUntilDone(http, *request);
    expectNetworkError(*request);
    EXPECT_NE(request->errorText.find("timed out"), std::string::npos) << request->errorText;
    // Had poll() waited for the transfer, a handful of calls would have done.
    EXPECT_GT(polls, 50);
}

TEST(HttpFailureTest, ConnectionClosedWithoutReplyIsANetworkError) {
    RawListener rude(RawListener::Mode::CloseAfterRequest);
    Http http;
    auto request = http.getBytes(rude.url());
    pollUntilDone(http, *request);
    expectNetworkError(*request);
}

TEST(HttpFailureTest, CancelEndsTheRequest) {
    RawListener silent(RawListener::Mode::NeverAccept);
    Http http;
    auto request = http.getBytes(silent.url());
    // A few turns get the transfer under way. The assertion after them matters: cancelling a
    // request that had already ended would prove nothing.
    for (int i = 0; i < 20; ++i) http.poll();
    ASSERT_FALSE(request->done());
    request->cancel();
    // No poll() comes between cancel() and these checks, so cancelling must finish the request and
    // remove it from the client at once.
    expectNetworkError(*request);
    EXPECT_EQ(request->errorText, "cancelled");
    EXPECT_EQ(http.pending(), 0u);
    request->cancel();  // twice is harmless
    http.poll();
}

TEST(HttpFailureTest, DestroyingTheClientReleasesRunningRequests) {
    RawListener silent(RawListener::Mode::NeverAccept);
    // Declared outside the block so that it outlives the client. The client's destructor has to
    // complete the request, or its holder would wait forever for done().
    std::shared_ptr<HttpRequest> request;
    {
        Http http;
        request = http.getBytes(silent.url());
        http.poll();
    }
    expectNetworkError(*request);
    request->cancel();  // its client is gone: must not touch it
}

TEST(HttpsTest, PeerIsVerifiedAgainstTheConfiguredCa) {
    TestCerts certs;
    LoopbackServer server(
        std::make_unique<httplib::SSLServer>(certs.certFile().c_str(), certs.keyFile().c_str()));
    // Fails here if the certificate or key could not be loaded, before that shows up as a puzzling
    // connection error.
    ASSERT_TRUE(server->is_valid());
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    server.start("https");

    HttpSettings trusting;
    trusting.caFile = certs.caFile().string();
    // The host name is checked as well as the issuer, so the certificate has to cover both the
    // loopback address and localhost.
    for (const std::string& url : {server.url("/hello"), "https://localhost:" + std::to_string(server.port()) + "/hello"}) {
        SCOPED_TRACE(url);
        Http http(trusting);
        auto ok = http.getBytes(url);
        pollUntilDone(http, *ok);
        expectSuccess(*ok);
        EXPECT_EQ(ok->text(), "hello");
    }

    // Default settings do not name the test's CA, so the same server is now unknown to the client.
    // The request must fail as a network error, with no body delivered.
    Http plain;
    auto untrusted = plain.getBytes(server.url("/hello"));
    pollUntilDone(plain, *untrusted);
    expectNetworkError(*untrusted);
}

TEST(HttpsTest, CertificateForAnotherHostIsRefused) {
    // The certificate is issued for a name other than the loopback address the client connects to.
    TestCerts certs("DNS:banners.invalid");
    LoopbackServer server(
        std::make_unique<httplib::SSLServer>(certs.certFile().c_str(), certs.keyFile().c_str()));
    ASSERT_TRUE(server->is_valid());
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    server.start("https");

    HttpSettings trusting;
    // The issuing CA is trusted here, so the name mismatch is the one thing left to refuse.
    // Without this line the test would pass for the wrong reason, an unknown issuer.
    trusting.caFile = certs.caFile().string();
    Http http(trusting);
    auto request = http.getBytes(server.url("/hello"));
    pollUntilDone(http, *request);
    expectNetworkError(*request);
}

}  // namespace
