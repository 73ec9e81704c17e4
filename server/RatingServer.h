#pragma once
// The rating's HTTP side (cpp-httplib): POST /rating/v1/games plays the sent
// replay again and ranks the score it computed; GET /rating/v1/top lists the
// best. Every limit an open server needs is here: body size (413 before the
// body is read), time to send a body, one replay played at a time within a
// time cap, submissions per address and per install, names checked, CORS
// only for the page's own origin.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "RateLimiter.h"
#include "RatingStore.h"

namespace httplib {
class Server;
}

namespace rating {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8090;  // 0: a free one
    std::string db;   // empty: sqlite:rating.sqlite beside the binary
    std::string origin;  // the page's origin for CORS; empty: no CORS headers
    int perAddressPerMinute = 6;
    int perInstallPerMinute = 3;
    double maxPlaySeconds = 10;    // wall time one replay may take
    int requestTimeoutSeconds = 10;  // reading a request, writing an answer, waiting to play
    int threads = 8;
};

class RatingServer {
public:
    RatingServer(ServerOptions options, std::unique_ptr<RatingStore> store);
    ~RatingServer();
    // Binds; the port it got, or -1.
    int bind();
    // Serves until stop().
    bool serve();
    void stop();

private:
    void routes();
    ServerOptions options_;
    std::unique_ptr<RatingStore> store_;
    std::unique_ptr<httplib::Server> http_;
    RateLimiter perAddress_;
    RateLimiter perInstall_;
    // The game's engine is one per process: replays are played one at a time.
    std::timed_mutex playing_;
};

}  // namespace rating
