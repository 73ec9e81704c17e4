/*
 * Serves HTTP/1.1 from one poll loop in run(), with a small state machine per connection. Bytes go
 * from readFrom() into the connection's RequestReader; advance() hands a finished request to the
 * handler through answer(), and respond() queues the reply, which writeTo() sends as far as the
 * socket takes it. finishResponse() then waits for the next request or half-closes and lingers.
 * closeConnection() only marks an entry with fd -1, and entries are erased where no pointer into
 * the list is in use. Call listen() before run().
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LogText.h"

namespace front {

namespace {

constexpr std::size_t kReadBytes = 16 * 1024;
constexpr std::size_t kSendFileBytes = 256 * 1024;
// The listening socket stays readable while arrivals are left over, so the rest of a burst is
// taken on the next pass, after the open connections had their turn.
constexpr int kAcceptsPerWake = 64;

// Numeric form only: a reverse DNS lookup would block the one thread that serves everyone.
std::string peerOf(const sockaddr_storage& addr) {
    char host[NI_MAXHOST] = "?";
    getnameinfo(reinterpret_cast<const sockaddr*>(&addr), sizeof addr, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    return host;
}

}  // namespace


const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

void HttpResponse::setContent(std::string content, const std::string& type) {
    body = std::move(content);
    headers.emplace_back("Content-Type", type);
}

HttpServer::HttpServer(std::string name, HttpLimits limits, Handler handler, Logger logger)
    : name_(std::move(name)), limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
    for (Connection& c : connections_) closeConnection(c);
    if (listenFd_ >= 0) close(listenFd_);
}

// Takes the first resolved address that can be both bound and listened on, so a name with IPv4 and
// IPv6 addresses is served on just one of them.
bool HttpServer::listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        // Non-blocking, because acceptAll() calls accept4() until nothing is left and would
        // otherwise hang there.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listenFd_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) return false;
    // With port 0 the kernel has picked the port only now, so the socket is asked for it.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

void HttpServer::watch(int fd, std::function<void()> onReadable) { watched_[fd] = std::move(onReadable); }

// Takes effect even in the middle of a pass, as run() looks each descriptor up again before
// calling it.
void HttpServer::unwatch(int fd) { watched_.erase(fd); }

// Each pass handles watched descriptors, connections, deadlines and new arrivals, in that order.
// fds holds stopFd at 0, the listening socket at 1, then the watched ones, and from first on the
// connections in the order of polled.
void HttpServer::run(int stopFd) {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    std::vector<int> watchedFds;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (tick_) tick_(now);
        fds.clear();
        polled.clear();
        watchedFds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& [fd, onReadable] : watched_) {
            fds.push_back({fd, POLLIN, 0});
            watchedFds.push_back(fd);
        }
        const std::size_t first = fds.size();
        // One second at most, so that tick_ runs even when nothing happens.
        Clock::time_point wake = now + std::chrono::seconds(1);
        for (Connection& c : connections_) {
            // A deferred one is not read (what it pipelines waits), only
            // watched for its client hanging up.
            const short events = c.state == State::Writing ? POLLOUT : c.state == State::Deferred ? 0 : POLLIN;
            fds.push_back({c.fd, events, 0});
            polled.push_back(&c);
            wake = std::min(wake, c.deadline);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // The cast drops fractions, so 1 ms is added: with 0.4 ms left poll waits 1 ms instead of
        // spinning at 0. An overdue deadline gives a negative wait, which is raised to 0 first,
        // because poll takes a negative timeout as forever. After EINTR the pass goes on to the
        // deadlines.
        if (poll(fds.data(), fds.size(), int(std::max<long long>(wait, 0) + 1)) < 0 && errno != EINTR) {
            logger_(name_ + ": poll: " + std::strerror(errno));
            return;
        }
        if (fds[0].revents) return;
        for (std::size_t i = 0; i < watchedFds.size(); ++i) {
            if (fds[i + 2].revents == 0) continue;
            auto it = watched_.find(watchedFds[i]);
            if (it == watched_.end()) continue;
            auto onReadable = it->second;  // it may unwatch itself
            onReadable();
        }
        const Clock::time_point after = Clock::now();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const short ev = fds[i + first].revents;
            // A callback or handler earlier in this pass may have answered this connection through
            // answerLater(), closing it or changing its state since poll. The state is therefore
            // read now, and an outdated event cannot stall the loop, as the sockets do not block.
            if (c.fd < 0 || ev == 0) continue;
            if (c.state == State::Writing) {
                if (ev & (POLLOUT | POLLERR | POLLHUP)) writeTo(c, after);
            } else if (c.state == State::Deferred) {
                if (ev & (POLLERR | POLLHUP)) closeConnection(c);
            } else {
                readFrom(c, after);
            }
        }
        for (Connection& c : connections_) {
            if (c.fd >= 0 && c.deadline <= after) {
                if (c.state == State::Writing) {
                    logger_(c.peer + ": response not taken in time; dropped");
                    closeConnection(c);
                } else if (c.state == State::Deferred) {
                    // Cancels the ticket, so an answer that comes after the 503 finds no
                    // connection and answerLater() only closes its file.
                    c.ticket = 0;
                    HttpResponse late;
                    late.status = 503;
                    late.headers.emplace_back("Retry-After", "10");
                    late.setContent("{\"error\":\"no answer in time: try again later\"}", "application/json");
                    respond(c, std::move(late), after);
                } else {
                    if (c.state == State::Reading && !c.reader.idle())
                        logger_(c.peer + ": request not complete in time; dropped");
                    closeConnection(c);
                }
            }
        }
        connections_.remove_if([](const Connection& c) { return c.fd < 0; });
        // Accepted last, so a drop to make room never hits a connection that
        // was polled above.
        if (fds[1].revents & POLLIN) acceptAll(after);
    }
}

void HttpServer::acceptAll(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                logger_(name_ + ": out of file descriptors; dropping the oldest waiting connection");
                // Dropping one frees a descriptor for the retry; with none to drop, the retry
                // would fail the same way.
                if (!dropOldestWaiting()) return;
                continue;
            }
            return;  // EAGAIN, or a connection that went away before accept
        }
        // Room is made before adding: at a limit of 100 the drop leaves 99, and the new one is the
        // 100th.
        if (connections_.size() >= limits_.maxConnections) dropOldestWaiting();
        Connection& c = connections_.emplace_back(limits_.maxHeadBytes, limits_.maxBodyBytes);
        c.fd = fd;
        c.peer = peerOf(addr);
        startWaiting(c, now);
    }
}

// The list is in waiting order, so the first connection being read, lingering ones included, is
// the oldest and ends the search. It is erased at once, so call this only where no reference to it
// is held. False when the list is empty.
bool HttpServer::dropOldestWaiting() {
    auto drop = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (reading(it->state)) {
            drop = it;
            break;
        }
        // Failing that, the answer that has been waiting longest for its
        // client to take it: clients that ask and never read cannot lock
        // everyone out either.
        if (drop == connections_.end() || it->deadline < drop->deadline) drop = it;
    }
    if (drop == connections_.end()) return false;
    closeConnection(*drop);
    connections_.erase(drop);
    return true;
}

// Starts the wait for a request, on a new connection and after a kept-alive answer. startNext()
// empties the request, so the peer has to be set again after it.
void HttpServer::startWaiting(Connection& c, Clock::time_point now) {
    c.state = State::Reading;
    c.reader.startNext();
    c.reader.request().peer = c.peer;
    c.ticket = 0;
    c.deadline = now + limits_.requestTime;
    // Oldest waiting first: this one goes to the end.
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (&*it == &c) {
            // splice() relinks the node without moving the object, so c and the pointers in run()
            // stay valid.
            connections_.splice(connections_.end(), connections_, it);
            break;
        }
    }
    advance(c, now);  // a pipelined request may already be here
}

void HttpServer::readFrom(Connection& c, Clock::time_point now) {
    char buf[kReadBytes];
    if (c.state == State::Lingering) {
        // Whatever a refused client still sends is read and thrown away, so
        // its last answer is not cut off by a reset.
        for (int i = 0; i < 16; ++i) {
            // At most 16 reads of 16 KiB, 256 KiB in all, per wake; then the other connections get
            // their turn.
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return closeConnection(c);
            if (n < 0) return;
            c.lingered += std::size_t(n);
            if (c.lingered > limits_.lingerBytes) return closeConnection(c);
        }
        return;
    }
    const std::size_t room = c.reader.room();
    // An empty method means the head has not been parsed yet, so the head is too large (431);
    // otherwise it is the body (413).
    if (room == 0) return refuse(c, c.reader.request().method.empty() ? 431 : 413, now);
    const ssize_t n = recv(c.fd, buf, std::min(room, sizeof buf), 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return closeConnection(c);
    if (n < 0) return;
    c.reader.add(buf, std::size_t(n));
    advance(c, now);
}

// Runs after each new piece of input; an incomplete request leaves state and deadline as they are.
// The 100 Continue has to precede the final answer, so it is sent before the result is acted on.
void HttpServer::advance(Connection& c, Clock::time_point now) {
    const RequestReader::Result result = c.reader.next();
    if (c.reader.takeContinue()) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        // An empty socket takes these few bytes at once; a client that
        // gets no 100 sends its body after a short wait anyway.
        (void)send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (result == RequestReader::Result::Request) return answer(c, now);
    if (result == RequestReader::Result::Refused) {
        if (!c.reader.error().empty()) logger_(c.peer + ": " + c.reader.error());
        return refuse(c, c.reader.status(), now);
    }
}

void HttpServer::refuse(Connection& c, int status, Clock::time_point now) {
    HttpResponse res;
    res.status = status;
    res.setContent(std::string(reasonPhrase(status)) + "\n", "text/plain; charset=utf-8");
    c.closeAfter = true;  // what is left of the request cannot be told from the next one
    // When the buffer ran full, RequestReader::refuse() has not run and the method may still be
    // empty; respond() logs it.
    if (c.reader.request().method.empty()) c.reader.request().method = "-";
    c.reader.release();
    respond(c, std::move(res), now);
}

// handling_ is set just for the handler call, so that deferAnswer() and answerLater() know which
// connection they are called for. A ticket still set at the end means the answer is yet to come.
void HttpServer::answer(Connection& c, Clock::time_point now) {
    HttpResponse res;
    handling_ = &c;
    handler_(c.reader.request(), res);
    handling_ = nullptr;
    if (c.ticket != 0 && early_) {
        // Answered later, but before the handler even returned.
        c.ticket = 0;
        res = std::move(*early_);
        early_.reset();
    }
    if (c.ticket != 0) {
        c.state = State::Deferred;
        c.deadline = now + limits_.answerTime;
        // The handler has returned, so the body need not take memory for up to answerTime. Method
        // and target stay for the log line.
        c.reader.request().body.clear();
        c.reader.request().body.shrink_to_fit();
        return;
    }
    respond(c, std::move(res), now);
}

// Tickets start at 1, so 0 can mean none, as it does outside a handler. A second call in the same
// handler replaces the first ticket, which then matches nothing.
HttpServer::Ticket HttpServer::deferAnswer() {
    if (!handling_) return 0;
    handling_->ticket = ++lastTicket_;
    return handling_->ticket;
}

void HttpServer::answerLater(Ticket ticket, HttpResponse res) {
    if (ticket == 0) return;
    if (handling_ && handling_->ticket == ticket) {
        early_ = std::move(res);
        return;
    }
    for (Connection& c : connections_) {
        if (c.fd >= 0 && c.state == State::Deferred && c.ticket == ticket) {
            c.ticket = 0;
            return respond(c, std::move(res), Clock::now());
        }
    }
    // The connection is gone or was answered with a 503, but the file is the server's to close.
    if (res.fileFd >= 0) close(res.fileFd);
}

// Builds the head and tries to send right away, so a short answer needs no further poll.
// closeAfter is settled first, because the Connection header and finishResponse() must agree on
// it; at a limit of 100 the hundredth answer closes.
void HttpServer::respond(Connection& c, HttpResponse res, Clock::time_point now) {
    const HttpRequest& request = c.reader.request();
    if (c.reader.closeAfter() || ++c.served >= limits_.maxRequestsPerConnection) c.closeAfter = true;
    const bool closeAfter = c.closeAfter;
    const bool head = request.method == "HEAD";
    // HEAD is told the length of the body it does not get.
    const off_t length = res.fileFd >= 0 ? res.fileSize : off_t(res.body.size());
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reasonPhrase(res.status) + "\r\n";
    for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
    if (res.status != 204) out += "Content-Length: " + std::to_string(length) + "\r\n";
    out += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (head || res.status == 204) {
        if (res.fileFd >= 0) close(res.fileFd);
        res.fileFd = -1;
    } else if (res.fileFd < 0) {
        out += res.body;
    }
    // Logged before writeTo(), which may finish the response and let startNext() clear the
    // request.
    logger_(c.peer + " " + logSafe(request.method, 16) + " " + logSafe(request.target) + " -> " +
            std::to_string(res.status));
    c.out = std::move(out);
    c.outSent = 0;
    c.fileFd = res.fileFd;
    c.fileOffset = 0;
    c.fileEnd = res.fileSize;
    c.state = State::Writing;
    c.deadline = now + limits_.requestTime;
    writeTo(c, now);
}

void HttpServer::writeTo(Connection& c, Clock::time_point now) {
    while (c.outSent < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the default
        // SIGPIPE would end the process.
        const ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            return closeConnection(c);
        }
        c.outSent += std::size_t(n);
    }
    while (c.fileFd >= 0 && c.fileOffset < c.fileEnd) {
        // sendfile() advances fileOffset itself, so a partial send resumes at the right byte.
        const ssize_t n =
            sendfile(c.fd, c.fileFd, &c.fileOffset, std::min<std::size_t>(kSendFileBytes, c.fileEnd - c.fileOffset));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            return closeConnection(c);
        }
        if (n == 0) return closeConnection(c);  // the file shrank under us: the length sent is wrong now
    }
    finishResponse(c, now);
}

void HttpServer::finishResponse(Connection& c, Clock::time_point now) {
    if (c.fileFd >= 0) close(c.fileFd);
    c.fileFd = -1;
    c.out.clear();
    c.out.shrink_to_fit();
    if (c.closeAfter) {
        // Ends only the sending side: the client sees the end of the answer while its remaining
        // input is still read.
        shutdown(c.fd, SHUT_WR);
        c.reader.release();
        c.state = State::Lingering;
        c.lingered = 0;
        c.deadline = now + limits_.lingerTime;
        return;
    }
    // Pipelined requests nest here, since startWaiting() may answer the next one at once. The
    // depth is bounded by maxRequestsPerConnection, because the last answer allowed sets
    // closeAfter.
    startWaiting(c, now);
}

void HttpServer::closeConnection(Connection& c) {
    if (c.fileFd >= 0) close(c.fileFd);
    c.fileFd = -1;
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
}

}  // namespace front
