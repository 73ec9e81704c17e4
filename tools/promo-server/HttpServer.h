#pragma once
// The banner server's HTTP/1.1 connections, on one thread with poll(): what a
// client can make it hold is bounded, whatever the client does.
// - A request head is at most 8 KiB and a body at most 16 KiB (the banner list
//   form is a few hundred bytes). A Content-Length above the limit is answered
//   413 before any of the body is read; a chunked body is cut off at the limit.
// - A whole request must arrive within 10 s of the connection starting to wait
//   for it, and a whole response must be taken within 10 s: a client that
//   trickles bytes is dropped at its deadline, not kept alive by each byte.
// - At most 100 connections are open. When one more comes, the connection that
//   has waited longest for a request is dropped (or, when every one is being
//   answered, the answer its client has left untaken longest), so connections
//   that are opened and never used, or never read, cannot lock anyone out.
// - Bodies are never logged. Log lines hold only what LogText lets through.
// Pictures are streamed from their file with sendfile(), never read whole.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace promo {

struct HttpLimits {
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxBodyBytes = 16 * 1024;
    std::chrono::milliseconds requestTime{10000};  // a whole request read, a whole response written
    std::chrono::milliseconds lingerTime{2000};    // reading what a refused client still sends,
    std::size_t lingerBytes = 1024 * 1024;         // but no longer than this, then a reset
    std::size_t maxConnections = 100;
    int maxRequestsPerConnection = 100;
};

struct HttpRequest {
    std::string method, target, path, query, version;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;
    // The value of a header (NAME in lower case), "" when absent.
    std::string header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int fileFd = -1;  // when set, the body is this file's first fileSize bytes (the server closes it)
    off_t fileSize = 0;
    void setContent(std::string content, const std::string& type);
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    using Logger = std::function<void(const std::string&)>;

    HttpServer(HttpLimits limits, Handler handler, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds HOST:PORT (0 picks a free port); false when it cannot.
    bool listen(const std::string& host, int port);
    int port() const { return port_; }
    // Serves until STOP_FD becomes readable.
    void run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Writing, Lingering };
    struct Connection {
        int fd = -1;
        std::string peer;
        State state = State::Head;
        std::string in;       // received, not yet taken
        std::string out;      // response head (and small body) not yet sent
        std::size_t outSent = 0;
        int fileFd = -1;
        off_t fileOffset = 0, fileEnd = 0;
        HttpRequest request;
        std::size_t wanted = 0;  // body or chunk bytes still to come
        Clock::time_point waitingSince, deadline;
        bool closeAfter = false;
        int served = 0;
        std::size_t lingered = 0;
    };

    void acceptAll(Clock::time_point now);
    bool dropOldestWaiting();
    void readFrom(Connection& c, Clock::time_point now);
    void advance(Connection& c, Clock::time_point now);
    bool parseHead(Connection& c, std::size_t headEnd, std::string& error);
    void answer(Connection& c, Clock::time_point now);  // a request read whole
    void respond(Connection& c, HttpResponse res, Clock::time_point now);
    void refuse(Connection& c, int status, Clock::time_point now);
    void writeTo(Connection& c, Clock::time_point now);
    void finishResponse(Connection& c, Clock::time_point now);
    void startWaiting(Connection& c, Clock::time_point now);
    void closeConnection(Connection& c);
    static bool reading(State s) { return s != State::Writing; }

    HttpLimits limits_;
    Handler handler_;
    Logger logger_;
    int listenFd_ = -1;
    int port_ = 0;
    std::list<Connection> connections_;  // in the order they started waiting, oldest first
};

}  // namespace promo
