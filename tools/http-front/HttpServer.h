#pragma once
// The servers' HTTP/1.1 connections, on one thread with poll(): what a client
// can make it hold is bounded, whatever the client does. The banner server and
// the rating server both serve through it, each with its own limits.
// - A request head is at most maxHeadBytes and a body at most maxBodyBytes. A
//   Content-Length above the limit is answered 413 before any of the body is
//   read; a chunked body is cut off at the limit (RequestReader).
// - A whole request must arrive within requestTime of the connection starting
//   to wait for it, and a whole response must be taken within requestTime: a
//   client that trickles bytes is dropped at its deadline, not kept alive by
//   each byte.
// - At most maxConnections are open. When one more comes, the connection that
//   has waited longest for a request is dropped (or, when every one is being
//   answered, the answer its client has left untaken longest), so connections
//   that are opened and never used, or never read, cannot lock anyone out.
// - A handler may answer later (deferAnswer, answerLater) when the answer is
//   worked out elsewhere; one not given within answerTime is a 503.
// - Bodies are never logged. Log lines hold only what LogText lets through.
// Pictures are streamed from their file with sendfile(), never read whole.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RequestReader.h"

namespace front {

struct HttpLimits {
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxBodyBytes = 16 * 1024;
    std::chrono::milliseconds requestTime{10000};  // a whole request read, a whole response written
    std::chrono::milliseconds answerTime{30000};   // a deferred answer given
    std::chrono::milliseconds lingerTime{2000};    // reading what a refused client still sends,
    std::size_t lingerBytes = 1024 * 1024;         // but no longer than this, then a reset
    std::size_t maxConnections = 100;
    int maxRequestsPerConnection = 100;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int fileFd = -1;  // when set, the body is this file's first fileSize bytes (the server closes it)
    off_t fileSize = 0;
    void setContent(std::string content, const std::string& type);
};

// The reason phrase of a status, "Unknown" for one this server never sends.
const char* reasonPhrase(int status);

class HttpServer {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    using Logger = std::function<void(const std::string&)>;
    using Ticket = std::uint64_t;

    // NAME starts the server's own log lines ("promo-server: poll: ...").
    HttpServer(std::string name, HttpLimits limits, Handler handler, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds HOST:PORT (0 picks a free port); false when it cannot.
    bool listen(const std::string& host, int port);
    int port() const { return port_; }
    // Serves until STOP_FD becomes readable.
    void run(int stopFd);

    // Called in a handler: the answer comes later, through answerLater with
    // this ticket; what the handler put in its response is not sent.
    Ticket deferAnswer();
    // The answer to a deferred request; nothing when its connection has gone
    // or its time ran out meanwhile.
    void answerLater(Ticket ticket, HttpResponse res);
    // ON_READABLE runs on the server's thread whenever FD can be read (or
    // has hung up), until unwatch(FD).
    void watch(int fd, std::function<void()> onReadable);
    void unwatch(int fd);
    // Runs on the server's thread at least once a second.
    void onTick(std::function<void(Clock::time_point)> tick) { tick_ = std::move(tick); }

private:
    enum class State { Reading, Deferred, Writing, Lingering };
    struct Connection {
        Connection(std::size_t head, std::size_t body) : reader(head, body) {}
        int fd = -1;
        std::string peer;
        State state = State::Reading;
        RequestReader reader;
        std::string out;  // response head (and small body) not yet sent
        std::size_t outSent = 0;
        int fileFd = -1;
        off_t fileOffset = 0, fileEnd = 0;
        Clock::time_point deadline;
        Ticket ticket = 0;
        bool closeAfter = false;
        int served = 0;
        std::size_t lingered = 0;
    };

    void acceptAll(Clock::time_point now);
    bool dropOldestWaiting();
    void readFrom(Connection& c, Clock::time_point now);
    void advance(Connection& c, Clock::time_point now);
    void answer(Connection& c, Clock::time_point now);  // a request read whole
    void respond(Connection& c, HttpResponse res, Clock::time_point now);
    void refuse(Connection& c, int status, Clock::time_point now);
    void writeTo(Connection& c, Clock::time_point now);
    void finishResponse(Connection& c, Clock::time_point now);
    void startWaiting(Connection& c, Clock::time_point now);
    void closeConnection(Connection& c);
    static bool reading(State s) { return s == State::Reading || s == State::Lingering; }

    std::string name_;
    HttpLimits limits_;
    Handler handler_;
    Logger logger_;
    int listenFd_ = -1;
    int port_ = 0;
    std::list<Connection> connections_;  // in the order they started waiting, oldest first
    Connection* handling_ = nullptr;     // the connection whose handler runs now
    Ticket lastTicket_ = 0;
    std::optional<HttpResponse> early_;  // an answerLater for the request being handled
    std::map<int, std::function<void()>> watched_;
    std::function<void(Clock::time_point)> tick_;
};

}  // namespace front
