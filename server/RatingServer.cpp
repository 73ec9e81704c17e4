/*
 * Takes finished games over HTTP, replays them to compute the score, stores and ranks them, and
 * serves the top list. A submission passes checks in rising order of cost: declared size, address
 * limit, body, install limit, replay parsing, then the playing itself, which one request at a time
 * may do. Handlers run on a thread pool, so they share the limiters, the store and the playing
 * lock. Calls go in order: construct, bind, serve, and stop from another thread, since serve
 * blocks.
 */
#include "RatingServer.h"

#include <httplib.h>

#include <ctime>
#include <iostream>

#include "game/RatingWire.h"
#include "app/ReplayPlayer.h"
#include "game/Replay.h"

namespace rating {
namespace {

using Clock = std::chrono::steady_clock;

void answer(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    // jsonString supplies the quotes around the reason.
    answer(res, status, "{\"error\":" + jsonString(why) + "}");
}

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills a local tm, since handlers run on several threads. The fixed-width UTC form
    // sorts as text in time order, which PostgresStore relies on when it orders by created.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A whole decimal number in [lo, hi] from a query parameter.
bool number(const std::string& s, int lo, int hi, int& out) {
    // Six digits at most keep v far from overflow. out is written on success alone.
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

void logLine(const std::string& line) {
    // Only what the server itself wrote reaches the log: names and reasons are
    // quoted as JSON strings, so no sent byte can forge a line.
    std::cout << line << std::endl;
}

}  // namespace

// The limiters read options_, not the parameter, which has been moved from by then; options_ is
// declared before them and so is built first.
RatingServer::RatingServer(ServerOptions options, std::unique_ptr<RatingStore> store)
    : options_(std::move(options)),
      store_(std::move(store)),
      http_(std::make_unique<httplib::Server>()),
      perAddress_(options_.perAddressPerMinute, std::chrono::seconds(60)),
      perInstall_(options_.perInstallPerMinute, std::chrono::seconds(60)) {
    routes();
}

// Defined here because destroying the unique_ptr needs the full httplib::Server, which the header
// only declares.
RatingServer::~RatingServer() = default;

int RatingServer::bind() {
    // Port 0 lets the system pick one, and the caller learns it from the return value.
    if (options_.port == 0) return http_->bind_to_any_port(options_.host);
    return http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool RatingServer::serve() { return http_->listen_after_bind(); }
void RatingServer::stop() { http_->stop(); }

void RatingServer::routes() {
    auto& s = *http_;
    const int timeout = options_.requestTimeoutSeconds;
    s.set_read_timeout(timeout, 0);
    s.set_write_timeout(timeout, 0);
    s.set_keep_alive_timeout(5);
    s.set_keep_alive_max_count(20);
    s.set_payload_max_length(kMaxBodyBytes);
    const int threads = options_.threads;
    // The server owns and deletes the pool it gets here. Requests waiting for their turn to play
    // hold a thread.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

    // CORS: only the page's own origin is named, never "*".
    s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!options_.origin.empty() && req.get_header_value("Origin") == options_.origin) {
            res.set_header("Access-Control-Allow-Origin", options_.origin);
            res.set_header("Vary", "Origin");
        }
    });
    auto preflight = [this](const httplib::Request& req, httplib::Response& res) {
        // The allowed origin itself is added by the post-routing handler, which also runs for this
        // answer.
        res.status = 204;
        if (!options_.origin.empty() && req.get_header_value("Origin") == options_.origin) {
            res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Access-Control-Max-Age", "86400");
        }
    };
    s.Options("/rating/v1/games", preflight);
    s.Options("/rating/v1/top", preflight);

    s.Post("/rating/v1/games", [this, timeout](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& content) {
        const auto started = Clock::now();
        // One deadline covers both sending the body and waiting to play, so a slow body leaves
        // less time to wait.
        const auto deadline = started + std::chrono::seconds(timeout);
        // Too big is said before a byte of the body is read.
        if (req.has_header("Content-Length")) {
            const std::string len = req.get_header_value("Content-Length");
            // More than nine characters is refused without parsing. Text that is not a number
            // parses as 0 and passes here; the reader below counts the real bytes.
            if (len.size() > 9 || std::strtoull(len.c_str(), nullptr, 10) > kMaxBodyBytes)
                return refuse(res, 413, "body larger than " + std::to_string(kMaxBodyBytes) + " bytes");
        }
        const std::string address = req.remote_addr;
        // Counted before the body is read, so submissions later refused as malformed use up the
        // allowance too.
        if (!perAddress_.allow("a:" + address)) {
            res.set_header("Retry-After", std::to_string(perAddress_.retryAfter("a:" + address)));
            return refuse(res, 429, "too many submissions from this address");
        }
        std::string body;
        bool tooBig = false, tooSlow = false;
        // Returning false stops the reading; the flags tell the reason afterwards. The size is
        // tested before appending, so body stays within kMaxBodyBytes even when no length was
        // declared.
        content([&](const char* data, size_t n) {
            if (body.size() + n > kMaxBodyBytes) {
                tooBig = true;
                return false;
            }
            if (Clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (tooBig) return refuse(res, 413, "body larger than " + std::to_string(kMaxBodyBytes) + " bytes");
        if (tooSlow) return refuse(res, 408, "the body took too long");

        auto sub = readSubmission(body);
        if (!sub.submission) return refuse(res, 400, sub.error);
        const auto& submission = *sub.submission;
        if (!perInstall_.allow("i:" + submission.installId)) {
            res.set_header("Retry-After", std::to_string(perInstall_.retryAfter("i:" + submission.installId)));
            return refuse(res, 429, "too many submissions from this install");
        }
        auto read = replay::read(submission.replayJson);
        if (!read.replay) return refuse(res, 400, "bad replay: " + read.error);
        const auto& r = *read.replay;
        if (r.continued) return refuse(res, 422, "a continued game is not rated");

        std::unique_lock lock(playing_, std::defer_lock);
        if (!lock.try_lock_until(deadline)) return refuse(res, 503, "busy: try again later");
        app::ReplayLimits limits;
        limits.maxWallSeconds = options_.maxPlaySeconds;
        const auto playStart = Clock::now();
        app::ReplayOutcome out = app::playReplay(r, limits);
        const double playSeconds = std::chrono::duration<double>(Clock::now() - playStart).count();
        // Released before storing, so the next replay need not wait for the database.
        lock.unlock();
        if (!out.played) {
            logLine("rating-server: refused " + jsonString(submission.installId) + ": " + jsonString(out.error));
            return refuse(res, 422, "the replay cannot be played: " + out.error);
        }
        // The claimed score must equal the computed one: a game claiming 700 that plays to 650 is
        // refused.
        if (out.total != r.score)
            return refuse(res, 422,
                          "claimed score " + std::to_string(r.score) + " is not the computed " + std::to_string(out.total));

        Game g;
        g.installId = submission.installId;
        g.name = submission.name;
        g.difficulty = r.difficulty;
        g.score = out.total;
        g.date = utcNow();
        g.address = address;
        g.replayJson = submission.replayJson;
        int rank = store_->add(g);
        // Ranks begin at 1, so 0 stands for a failed store.
        if (rank <= 0) return refuse(res, 500, "the rating could not be stored");
        logLine("rating-server: ranked " + jsonString(g.name) + " " + std::to_string(g.score) + " rank " +
                std::to_string(rank) + " difficulty " + std::to_string(g.difficulty) + " played in " +
                std::to_string(static_cast<int>(playSeconds * 1000)) + " ms");
        answer(res, 201, "{\"score\":" + std::to_string(out.total) + ",\"rank\":" + std::to_string(rank) + "}");
    });

    s.Get("/rating/v1/top", [this](const httplib::Request& req, httplib::Response& res) {
        int difficulty = 0, limit = 20;
        if (!req.has_param("difficulty") || !number(req.get_param_value("difficulty"), 0, 2, difficulty))
            return refuse(res, 400, "difficulty must be 0, 1 or 2");
        // Without a limit parameter the 20 set above stands.
        if (req.has_param("limit") && !number(req.get_param_value("limit"), 1, 100, limit))
            return refuse(res, 400, "limit must be 1 to 100");
        TopList list;
        list.entries = store_->top(difficulty, limit);
        // The asking install's own place, when it says which it is.
        if (req.has_param("installId")) {
            const std::string id = req.get_param_value("installId");
            if (auto e = installIdError(id); !e.empty()) return refuse(res, 400, e);
            // Lets writeTop tell an install with no standing from a request that named none.
            list.askedForPlayer = true;
            list.player = store_->standing(id, difficulty);
        }
        const std::string json = writeTop(list);
        answer(res, 200, json);
    });

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Runs for refusals made above too; those already have a body and keep it.
        if (res.body.empty()) {
            const std::string why = res.status == 413 ? "body too large" : res.status == 404 ? "not found" : "bad request";
            refuse(res, res.status, why);
        }
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "internal error");
    });
}

}  // namespace rating
