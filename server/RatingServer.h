#pragma once
// The rating's HTTP side, served by the one-thread front (tools/http-front):
// POST /rating/v1/seeds deals seeds (SeedDealer); POST /rating/v1/games has
// the sent replay played again by a player process, once its token is
// admitted, and ranks the score it computed; GET /rating/v1/top lists the best
// and GET /rating/v1/games/ID/replay answers a game's replay (RatingQueries). Every
// limit an open server needs is here or in the front: body size (413 before
// the body is read), time to send a request, connections held, replays
// waiting to be played, submissions per address and per install, names
// checked, CORS only for the page's own origin, the client's address taken
// from X-Forwarded-For only when a trusted proxy sends it.
//
// A route is one member function; routes() lists them.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "RateLimiter.h"
#include "RatingStore.h"
#include "ReplayPlayers.h"
#include "SeedDealer.h"
#include "TokenSigner.h"

namespace rating {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8090;  // 0: a free one
    std::string db;   // empty: sqlite:rating.sqlite beside the binary
    std::string origin;  // the page's origin for CORS; empty: no CORS headers
    int perAddressPerMinute = 6;
    int perInstallPerMinute = 3;
    double maxPlaySeconds = 10;    // wall time one replay may take
    int requestTimeoutSeconds = 10;  // reading a request, writing an answer, waiting for a player
    int players = 1;               // replay player processes
    int queueLimit = 0;            // replays waiting for a player; 0: 4 per player
    int maxConnections = 1000;
    std::vector<std::string> trustedProxies;  // addresses whose X-Forwarded-For is believed
    std::string secretFile;  // empty: rating-secret.key beside the binary
    DealerLimits dealer;
    std::int64_t clockOffsetSeconds = 0;  // the tests' way to deal and check tokens at another time
};

// The front's limits for the rating: a replay is far below 64 KiB.
front::HttpLimits ratingHttpLimits(const ServerOptions& options);

class RatingServer {
public:
    RatingServer(ServerOptions options, std::unique_ptr<RatingStore> store, ReplayPlayers& players, std::string secret);
    // Binds; the port it got, or -1.
    int bind();
    // Serves until STOP_FD becomes readable.
    void serve(int stopFd);

    // One request being answered, with what routing learnt of it.
    struct Exchange {
        const front::HttpRequest& request;
        front::HttpResponse& response;
        std::string address;  // the client's
        bool pageOrigin;      // sent by the page's own origin: CORS headers on the answer
    };

private:
    using Handle = void (RatingServer::*)(Exchange&);
    struct Route {
        const char* method;
        const char* path;
        Handle handle;
    };
    static const std::vector<Route>& routes();
    void dispatch(const front::HttpRequest& req, front::HttpResponse& res);
    std::string clientAddress(const front::HttpRequest& req) const;

    void preflight(Exchange& x);
    void postGame(Exchange& x);
    void getTop(Exchange& x);
    void postSeeds(Exchange& x);
    void getReplay(Exchange& x);
    std::int64_t now() const;

    ServerOptions options_;
    std::unique_ptr<RatingStore> store_;
    ReplayPlayers& players_;
    TokenSigner signer_;
    SeedDealer dealer_;
    front::HttpServer http_;
    RateLimiter perAddress_;
    RateLimiter perInstall_;
    // Tokens whose game a player has now: the same game sent again meanwhile is not played twice.
    std::set<std::string> inPlay_;
};

// Answers in the rating's JSON: {"error":WHY} with STATUS; 429 and 503 carry
// Retry-After: RETRY_AFTER seconds.
void answerJson(front::HttpResponse& res, int status, const std::string& json);
void refuse(front::HttpResponse& res, int status, const std::string& why, int retryAfter = 0);
// A route's answer as the front sends it; its log line, if any, to the log.
void send(front::HttpResponse& res, const Answer& a);
// The page's origin may read the answer (CORS); only that origin is named.
void allowOrigin(front::HttpResponse& res, const std::string& origin);
// Whether two textual addresses are the same (127.0.0.1 and ::ffff:127.0.0.1 are).
bool sameAddress(const std::string& a, const std::string& b);

}  // namespace rating
