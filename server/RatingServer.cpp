/*
 * Routes HTTP requests to handlers and takes a submitted game from its body to a stored rank.
 * dispatch() picks a handler from routes(); top, seeds and replay answer at once, while postGame()
 * defers its answer, hands the replay to the players and finishes in a callback. The front's loop
 * also drives the players, through the hooks set in the constructor. inPlay_ links the two halves
 * of a submission: a token's digest goes in before play and comes out before the answer.
 */
#include "RatingServer.h"

#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <iostream>

#include "LogText.h"
#include "RatingQueries.h"
#include "UtcDay.h"
#include "game/RatingWire.h"
#include "game/Replay.h"

namespace rating {
namespace {

void logLine(const std::string& line) {
    // Only what the server itself wrote reaches the log: names and reasons are
    // quoted as JSON strings, so no sent byte can forge a line.
    std::cout << line << std::endl;
}

// An address in its 16-byte form (IPv4 as IPv4-mapped IPv6); false when TEXT is none.
bool addressBytes(const std::string& text, unsigned char out[16]) {
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        // Ten zero bytes, two of 0xff and the four IPv4 bytes make 16, so one memcmp can match an
        // IPv4 address with its mapped IPv6 form.
        std::memset(out, 0, 10);
        out[10] = out[11] = 0xff;
        std::memcpy(out + 12, &v4, 4);
        return true;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(out, &v6, 16);
        return true;
    }
    return false;
}

// PATTERN's "*" stands for one path segment, not empty.
bool pathMatches(std::string_view pattern, std::string_view path) {
    const size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == path;
    const std::string_view before = pattern.substr(0, star), after = pattern.substr(star + 1);
    if (path.size() <= before.size() + after.size() || path.substr(0, before.size()) != before ||
        path.substr(path.size() - after.size()) != after)
        return false;
    const std::string_view segment = path.substr(before.size(), path.size() - before.size() - after.size());
    return segment.find('/') == std::string_view::npos;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    // Blank text must leave here, since substr() throws when its start is npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void answerJson(front::HttpResponse& res, int status, const std::string& json) {
    res.status = status;
    res.setContent(json, "application/json");
}

void refuse(front::HttpResponse& res, int status, const std::string& why, int retryAfter) {
    if (retryAfter > 0) res.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    answerJson(res, status, "{\"error\":" + jsonString(why) + "}");
}

void send(front::HttpResponse& res, const Answer& a) {
    if (!a.log.empty()) logLine(a.log);
    if (a.retryAfter > 0) res.headers.emplace_back("Retry-After", std::to_string(a.retryAfter));
    res.status = a.status;
    res.setContent(a.body, a.contentType);
}

void allowOrigin(front::HttpResponse& res, const std::string& origin) {
    res.headers.emplace_back("Access-Control-Allow-Origin", origin);
    res.headers.emplace_back("Vary", "Origin");
}

bool sameAddress(const std::string& a, const std::string& b) {
    unsigned char x[16], y[16];
    return addressBytes(a, x) && addressBytes(b, y) && std::memcmp(x, y, 16) == 0;
}

front::HttpLimits ratingHttpLimits(const ServerOptions& options) {
    // With the default options answerTime comes to (10 + 10) * 1000 + 5000 = 25000 ms.
    front::HttpLimits l;
    l.maxHeadBytes = 8 * 1024;
    l.maxBodyBytes = kMaxBodyBytes;
    l.requestTime = std::chrono::seconds(options.requestTimeoutSeconds);
    // Waiting for a player, then playing, then a margin: the players answer
    // first, the front's own 503 is the last resort.
    l.answerTime = std::chrono::milliseconds(
        static_cast<long long>((options.requestTimeoutSeconds + options.maxPlaySeconds) * 1000) + 5000);
    l.maxConnections = std::size_t(options.maxConnections);
    l.maxRequestsPerConnection = 20;
    return l;
}

// Members are built in the order the class declares them, not the order written here: dealer_
// takes *store_ and signer_, and the limits come from options_, so those must stay declared first.
RatingServer::RatingServer(ServerOptions options, std::unique_ptr<RatingStore> store, ReplayPlayers& players,
                           std::string secret)
    : options_(std::move(options)),
      store_(std::move(store)),
      players_(players),
      signer_(std::move(secret)),
      dealer_(*store_, signer_, options_.dealer),
      http_("rating-server", ratingHttpLimits(options_),
            [this](const front::HttpRequest& req, front::HttpResponse& res) { dispatch(req, res); }, logLine),
      perAddress_(options_.perAddressPerMinute, std::chrono::seconds(60)),
      perInstall_(options_.perInstallPerMinute, std::chrono::seconds(60)) {
    // The front's own loop watches the players' descriptors. These lambdas hold this, so the
    // players must not call them once the server is gone.
    players_.attach([this](int fd, std::function<void()> onReadable) { http_.watch(fd, std::move(onReadable)); },
                    [this](int fd) { http_.unwatch(fd); });
    http_.onTick([this](front::HttpServer::Clock::time_point now) { players_.tick(now); });
}

int RatingServer::bind() { return http_.listen(options_.host, options_.port) ? http_.port() : -1; }

void RatingServer::serve(int stopFd) { http_.run(stopFd); }

std::int64_t RatingServer::now() const {
    return static_cast<std::int64_t>(std::time(nullptr)) + options_.clockOffsetSeconds;
}

const std::vector<RatingServer::Route>& RatingServer::routes() {
    // dispatch() takes the first row that fits. A path that a page posts JSON to from another
    // origin needs its OPTIONS row as well, or the browser's preflight gets 405.
    static const std::vector<Route> list = {
        {"OPTIONS", "/rating/v1/games", &RatingServer::preflight},
        {"OPTIONS", "/rating/v1/top", &RatingServer::preflight},
        {"OPTIONS", "/rating/v1/seeds", &RatingServer::preflight},
        {"OPTIONS", "/rating/v1/games/*/replay", &RatingServer::preflight},
        {"POST", "/rating/v1/games", &RatingServer::postGame},
        {"GET", "/rating/v1/top", &RatingServer::getTop},
        {"POST", "/rating/v1/seeds", &RatingServer::postSeeds},
        {"GET", "/rating/v1/games/*/replay", &RatingServer::getReplay},
    };
    return list;
}

std::string RatingServer::clientAddress(const front::HttpRequest& req) const {
    bool trusted = false;
    for (const auto& proxy : options_.trustedProxies) trusted = trusted || sameAddress(proxy, req.peer);
    if (!trusted) return req.peer;
    // The proxy appends the address it saw last: that hop is the only one it
    // vouches for; anything before it the client may have written.
    std::string forwarded;
    // Names are matched in lower case, and when the header comes more than once the last value
    // wins. From "A, B" the code below takes B.
    for (const auto& [name, value] : req.headers)
        if (name == "x-forwarded-for") forwarded = value;
    const auto comma = forwarded.rfind(',');
    const std::string last = trim(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
    unsigned char bytes[16];
    // A missing or unreadable hop falls back to the peer, so header text that is no address never
    // becomes a rate limit key.
    return addressBytes(last, bytes) ? last : req.peer;
}

void RatingServer::dispatch(const front::HttpRequest& req, front::HttpResponse& res) {
    Exchange x{req, res, clientAddress(req), !options_.origin.empty() && req.header("origin") == options_.origin};
    bool pathKnown = false;
    std::string allowed;
    for (const Route& r : routes()) {
        if (!pathMatches(r.path, req.path)) continue;
        pathKnown = true;
        // Collected in case no method fits: PUT on /rating/v1/top ends with "Allow: OPTIONS, GET".
        allowed += (allowed.empty() ? "" : ", ") + std::string(r.method);
        if (req.method == r.method || (req.method == "HEAD" && std::strcmp(r.method, "GET") == 0)) {
            (this->*r.handle)(x);
            if (x.pageOrigin) allowOrigin(res, options_.origin);
            return;
        }
    }
    if (pathKnown) {
        res.headers.emplace_back("Allow", allowed);
        refuse(res, 405, "method not allowed");
    } else {
        refuse(res, 404, "not found");
    }
    if (x.pageOrigin) allowOrigin(res, options_.origin);
}

void RatingServer::preflight(Exchange& x) {
    // Another origin gets 204 too, but without the headers a browser needs to go on.
    x.response.status = 204;
    if (x.pageOrigin) {
        x.response.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        x.response.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
        x.response.headers.emplace_back("Access-Control-Max-Age", "86400");
    }
}

void RatingServer::postGame(Exchange& x) {
    auto& res = x.response;
    // The front has refused a body above kMaxBodyBytes before reading it.
    const std::string addressKey = "a:" + x.address;
    // The address is counted before the body is parsed, so malformed submissions use up its
    // allowance; the install's limit has to wait until the id is known.
    if (!perAddress_.allow(addressKey))
        return refuse(res, 429, "too many submissions from this address", perAddress_.retryAfter(addressKey));

    auto sub = readSubmission(x.request.body);
    if (!sub.submission) return refuse(res, 400, sub.error);
    const Submission submission = *sub.submission;
    const std::string installKey = "i:" + submission.installId;
    if (!perInstall_.allow(installKey))
        return refuse(res, 429, "too many submissions from this install", perInstall_.retryAfter(installKey));
    auto read = replay::read(submission.replayJson);
    if (!read.replay) return refuse(res, 400, "bad replay: " + read.error);
    const replay::Replay r = *read.replay;
    if (r.continued) return refuse(res, 422, "a continued game is not rated");
    AdmittedToken token;
    if (auto refused = dealer_.admit(submission.installId, r, now(), token); refused.status != 0)
        return send(res, refused);
    // insert() reports false when a player already has this token's game. Once the digest is in,
    // each way to an answer must erase it, or sending the game again would keep getting 409. A
    // game without a digest skips this.
    if (!token.digest.empty() && !inPlay_.insert(token.digest).second)
        return refuse(res, 409, "this game was sent before");

    const front::HttpServer::Ticket ticket = http_.deferAnswer();
    // The late answer is a new response that dispatch() does not touch, so the callback adds the
    // CORS headers itself from this copy.
    const bool pageOrigin = x.pageOrigin;
    const std::string address = x.address;
    // May run after postGame() has returned, when x and what it refers to are gone, so the
    // request's data is captured by value.
    auto done = [this, ticket, pageOrigin, address, submission, r, token](const PlayResult& out) {
        if (!token.digest.empty()) inPlay_.erase(token.digest);
        front::HttpResponse later;
        if (pageOrigin) allowOrigin(later, options_.origin);
        if (out.kind == PlayResult::Kind::Busy) {
            logLine("rating-server: busy for " + jsonString(submission.installId) + ": " + jsonString(out.error));
            refuse(later, 503, "busy: try again later", 10);
        } else if (out.kind == PlayResult::Kind::Refused) {
            logLine("rating-server: refused " + jsonString(submission.installId) + ": " + jsonString(out.error));
            refuse(later, 422, "the replay cannot be played: " + out.error);
        } else if (out.total != r.score) {
            // The claim is only compared, never stored: 900 claimed and 850 computed is refused
            // here.
            refuse(later, 422,
                   "claimed score " + std::to_string(r.score) + " is not the computed " + std::to_string(out.total));
        } else {
            Game g;
            g.installId = submission.installId;
            g.name = submission.name;
            g.difficulty = r.difficulty;
            g.score = out.total;
            // The date is taken when the play has finished, but the day below comes from the
            // token, so a play that ends after midnight does not move to another day.
            g.date = utcTime(now());
            g.address = address;
            g.replayJson = submission.replayJson;
            g.tokenDigest = token.digest;
            g.day = token.day;
            // inPlay_ only catches a repeat while the first copy is being played; the store's
            // outcome tells of one that gets here later.
            const Added added = store_->add(g);
            const int rank = added.rank;
            if (added.outcome == Added::TokenUsed) {
                refuse(later, 409, "this game was sent before");
            } else if (added.outcome == Added::DailyPlayed) {
                refuse(later, 409, "a daily game of " + g.day + " on this difficulty was sent before: only the first counts");
            } else if (added.outcome != Added::Ranked) {
                send(later, databaseDown("storing a game", added.error));
            } else {
                logLine("rating-server: ranked " + jsonString(g.name) + " " + std::to_string(g.score) + " rank " +
                        std::to_string(rank) + " difficulty " + std::to_string(g.difficulty) + " game " +
                        std::to_string(added.id) + " played in " +
                        std::to_string(static_cast<int>(out.playSeconds * 1000)) + " ms");
                answerJson(later, 201,
                           "{\"score\":" + std::to_string(out.total) + ",\"rank\":" + std::to_string(rank) + "}");
            }
        }
        http_.answerLater(ticket, std::move(later));
    };
    const std::string playing = "rating-server: playing " + jsonString(submission.installId);
    // On false the code below answers the ticket itself, so play() must not call done in that
    // case, or the ticket would be answered twice.
    if (players_.play(submission.replayJson, std::move(done))) {
        logLine(playing);
    } else {
        // Not deferred after all: the answer is given now.
        if (!token.digest.empty()) inPlay_.erase(token.digest);
        // The ticket was taken before play() was asked, so even this immediate refusal goes
        // through answerLater() and not x.response.
        front::HttpResponse busy;
        refuse(busy, 503, "busy: try again later", 10);
        if (pageOrigin) allowOrigin(busy, options_.origin);
        http_.answerLater(ticket, std::move(busy));
    }
}

void RatingServer::getTop(Exchange& x) {
    const auto& req = x.request;
    // A missing parameter becomes nullopt and not an empty string, because topAnswer() gives a
    // missing limit its default but refuses an empty one.
    auto param = [&](const char* name) -> std::optional<std::string> {
        std::string value;
        if (!req.param(name, value)) return std::nullopt;
        return value;
    };
    send(x.response, topAnswer(*store_, {param("difficulty"), param("limit"), param("installId"), param("day")}));
}

void RatingServer::postSeeds(Exchange& x) { send(x.response, dealer_.deal(x.request.body, x.address, now())); }

void RatingServer::getReplay(Exchange& x) {
    // "/rating/v1/games/" ID "/replay", as routes() matched it.
    const std::string& path = x.request.path;
    // For /rating/v1/games/42/replay the id starts at 17 and is 26 - 17 - 7 = 2 characters long.
    // pathMatches() has made sure of at least one, so the subtraction cannot wrap; whether it is a
    // number is left to replayAnswer().
    const size_t from = std::string("/rating/v1/games/").size();
    send(x.response, replayAnswer(*store_, path.substr(from, path.size() - from - std::string("/replay").size())));
}

}  // namespace rating
