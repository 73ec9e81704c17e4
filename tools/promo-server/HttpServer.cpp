/*
 * Serves all connections from one thread with nonblocking sockets, so a handler that takes long
 * holds up everyone. run polls and passes ready connections to readFrom or writeTo. Input gathers
 * in a buffer from which advance takes one request, state by state; the handler's answer is queued
 * by respond and sent by writeTo, after which finishResponse waits for the next request or lingers
 * before closing. closeConnection only marks an entry with fd -1, and run erases such entries once
 * its loops are done with them.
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

namespace promo {

namespace {

// Room for one chunk-size line or trailer line; anything longer is refused.
constexpr std::size_t kMaxLineBytes = 256;
// Outside lingering, a connection gets one recv of at most this size per wake, which leaves the
// others their turn.
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr std::size_t kSendFileBytes = 256 * 1024;
// Limits how many clients are accepted in a row before run goes back to the connections it has.
constexpr int kAcceptsPerWake = 64;

std::string lower(std::string s) {
    // tolower is undefined for negative values, so a char above 0x7f must be made unsigned first.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Space, tab and colon are not token characters, so parseHead refuses a header line such as "Host
// : x".
bool tokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// The length a Content-Length value gives, or SIZE_MAX when it is not a plain
// number or is too large for anything this server takes.
std::size_t contentLength(const std::string& value) {
    // Eighteen digits stay below 2^63, so the sum cannot overflow a 64-bit size_t. SIZE_MAX
    // exceeds the body limit in the caller's comparison, so "12a" is refused like a length that is
    // too large.
    if (value.empty() || value.size() > 18) return SIZE_MAX;
    std::size_t n = 0;
    for (unsigned char c : value) {
        if (!std::isdigit(c)) return SIZE_MAX;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string peerOf(const sockaddr_storage& addr) {
    char host[NI_MAXHOST] = "?";
    // NI_NUMERICHOST formats the address without a DNS lookup, which would block the whole loop.
    getnameinfo(reinterpret_cast<const sockaddr*>(&addr), sizeof addr, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    return host;
}

}  // namespace

// Names are compared exactly and parseHead stores them in lower case, so ask for "content-length",
// not "Content-Length". The first match wins, and a missing header looks the same as an empty one.
std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return {};
}

// Content-Length is left out here because respond works it out from the final body or file.
void HttpResponse::setContent(std::string content, const std::string& type) {
    body = std::move(content);
    headers.emplace_back("Content-Type", type);
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger)
    : limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
    // This also closes files whose sending was still under way.
    for (Connection& c : connections_) closeConnection(c);
    if (listenFd_ >= 0) close(listenFd_);
}

bool HttpServer::listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
    // Addresses are tried in the resolver's order until one binds and listens. Only that one is
    // served, even when the name has both an IPv6 and an IPv4 address.
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        // Lets a restarted server bind its port while connections of the previous run are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listenFd_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) return false;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // With port 0 the kernel has picked the port, so the real number is read back from the socket.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

void HttpServer::run(int stopFd) {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
        const Clock::time_point now = Clock::now();
        fds.clear();
        polled.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        // The loop sleeps for a second at most, or until the nearest deadline if that comes
        // sooner.
        Clock::time_point wake = now + std::chrono::seconds(1);
        for (Connection& c : connections_) {
            // While an answer is being written, only room to send is watched. Further requests
            // stay in the kernel and do not wake the loop.
            fds.push_back({c.fd, short(c.state == State::Writing ? POLLOUT : POLLIN), 0});
            // polled runs parallel to fds after its two fixed entries, so polled[i] belongs to
            // fds[i + 2]. The pointers hold because list nodes stay where they are when
            // startWaiting reorders them.
            polled.push_back(&c);
            wake = std::min(wake, c.deadline);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // The cast drops fractions of a millisecond, so 0.4 ms would become 0 and the loop would
        // spin until the deadline; adding 1 rounds up. After EINTR the revents are still the zeros
        // set above, so that pass only looks at deadlines.
        if (poll(fds.data(), fds.size(), int(std::max<long long>(wait, 0) + 1)) < 0 && errno != EINTR) {
            logger_(std::string("promo-server: poll: ") + std::strerror(errno));
            return;
        }
        // Any event on the stop descriptor ends the loop, even an error. Open connections are left
        // to the destructor.
        if (fds[0].revents) return;
        const Clock::time_point after = Clock::now();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const short ev = fds[i + 2].revents;
            if (c.fd < 0 || ev == 0) continue;
            if (c.state == State::Writing) {
                if (ev & (POLLOUT | POLLERR | POLLHUP)) writeTo(c, after);
            } else {
                readFrom(c, after);
            }
        }
        for (Connection& c : connections_) {
            // A connection kept alive with nothing received is closed without a log line, since
            // that is the usual end of one. Only a started request or an untaken answer is
            // reported.
            if (c.fd >= 0 && c.deadline <= after) {
                if (c.state == State::Writing) {
                    logger_(c.peer + ": response not taken in time; dropped");
                } else if (c.state != State::Lingering && (!c.in.empty() || c.state != State::Head)) {
                    logger_(c.peer + ": request not complete in time; dropped");
                }
                closeConnection(c);
            }
        }
        // Erasing waits until here because the loops above still hold pointers and references to
        // the entries.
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
            // The client that could not be accepted stays in the queue and keeps the listening
            // socket readable, so poll would return at once again and again. Dropping a connection
            // frees a descriptor for the next try.
            if (errno == EMFILE || errno == ENFILE) {
                logger_("promo-server: out of file descriptors; dropping the oldest waiting connection");
                if (!dropOldestWaiting()) return;
                continue;
            }
            return;  // EAGAIN, or a connection that went away before accept
        }
        // Room is made before the new entry is added, so the newcomer cannot be the one dropped.
        if (connections_.size() >= limits_.maxConnections) dropOldestWaiting();
        Connection& c = connections_.emplace_back();
        c.fd = fd;
        c.peer = peerOf(addr);
        startWaiting(c, now);
    }
}

bool HttpServer::dropOldestWaiting() {
    auto drop = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        // startWaiting keeps the list in order of waiting, so the first connection found reading
        // is the one that has waited longest.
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

// Begins a new request but leaves c.in alone, since it may hold the start of the next one. The
// deadline is set once for the whole request and arriving bytes do not extend it, so sending one
// byte at a time does not keep a connection open.
void HttpServer::startWaiting(Connection& c, Clock::time_point now) {
    c.state = State::Head;
    c.request = HttpRequest{};
    c.request.peer = c.peer;
    c.wanted = 0;
    c.waitingSince = now;
    c.deadline = now + limits_.requestTime;
    // Oldest waiting first: this one goes to the end.
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (&*it == &c) {
            // splice relinks the node without copying it, so c and the pointers in run stay valid.
            connections_.splice(connections_.end(), connections_, it);
            break;
        }
    }
    // If a whole request is buffered, this call answers it and comes back here through
    // finishResponse, one level deeper each time. The limit on requests per connection ends that
    // chain.
    advance(c, now);  // a pipelined request may already be here
}

void HttpServer::readFrom(Connection& c, Clock::time_point now) {
    char buf[kReadBytes];
    if (c.state == State::Lingering) {
        // Whatever a refused client still sends is read and thrown away, so
        // its last answer is not cut off by a reset.
        for (int i = 0; i < 16; ++i) {
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return closeConnection(c);
            if (n < 0) return;
            c.lingered += std::size_t(n);
            if (c.lingered > limits_.lingerBytes) return closeConnection(c);
        }
        return;
    }
    // Never more than one request head and body (and a line of framing) held.
    const std::size_t cap = limits_.maxHeadBytes + limits_.maxBodyBytes + kMaxLineBytes;
    const std::size_t room = cap > c.in.size() ? cap - c.in.size() : 0;
    if (room == 0) return refuse(c, c.state == State::Head ? 431 : 413, now);
    const ssize_t n = recv(c.fd, buf, std::min(room, sizeof buf), 0);
    // A result of 0 means the client has closed its sending side; a request still incomplete then
    // gets no answer.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return closeConnection(c);
    if (n < 0) return;
    c.in.append(buf, std::size_t(n));
    advance(c, now);
}

// Takes what has arrived as far as it goes: head, body, chunks, then the answer.
void HttpServer::advance(Connection& c, Clock::time_point now) {
    HttpRequest& r = c.request;
    // In this switch, return means more bytes are needed or the request is settled, while break
    // means the state has changed and the rest of the buffer is looked at again.
    for (;;) {
        switch (c.state) {
        case State::Head: {
            const std::size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (c.in.size() > limits_.maxHeadBytes) return refuse(c, 431, now);
                return;
            }
            // The check above sees only unfinished heads. A long head that arrives together with
            // its end is caught here, with the four bytes of the blank line counted.
            if (end + 4 > limits_.maxHeadBytes) return refuse(c, 431, now);
            std::string error;
            if (!parseHead(c, end, error)) {
                logger_(c.peer + ": " + error);
                // parseHead puts the status at the front of its error text when it is not 400, so
                // "505 version ..." is answered with 505.
                return refuse(c, error.rfind("505", 0) == 0 ? 505 : error.rfind("501", 0) == 0 ? 501 : 400, now);
            }
            // Body bytes that came with the head now stand at the start of the buffer.
            c.in.erase(0, end + 4);
            const std::string te = lower(r.header("transfer-encoding"));
            const std::string cl = r.header("content-length");
            // parseHead has already refused every coding but "chunked", and any request that also
            // gives a length.
            if (!te.empty()) {
                c.state = State::ChunkSize;
            } else if (!cl.empty()) {
                const std::size_t len = contentLength(cl);
                if (len > limits_.maxBodyBytes) return refuse(c, 413, now);  // before any of the body
                c.wanted = len;
                c.state = State::Body;
            } else {
                return answer(c, now);
            }
            // The go-ahead comes after the length check, so a client announcing too large a body
            // gets 413 instead of an invitation to send it.
            if (lower(r.header("expect")) == "100-continue") {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                // An empty socket takes these few bytes at once; a client that
                // gets no 100 sends its body after a short wait anyway.
                (void)send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            break;
        }
        case State::Body:
            if (c.in.size() < c.wanted) return;
            r.body = c.in.substr(0, c.wanted);
            // Only the body is removed; whatever follows belongs to the next request.
            c.in.erase(0, c.wanted);
            return answer(c, now);
        case State::ChunkSize: {
            const std::size_t eol = c.in.find("\r\n");
            if (eol == std::string::npos) {
                if (c.in.size() > kMaxLineBytes) return refuse(c, 400, now);
                return;
            }
            const std::string line = c.in.substr(0, eol);
            c.in.erase(0, eol + 2);
            // Anything after a semicolon is a chunk extension and is ignored: "1a;x=y" leaves
            // "1a", a chunk of 26 bytes. Eight hex digits are at most 0xffffffff, so stoul cannot
            // overflow a 64-bit long.
            const std::string digits = trimSpaces(line.substr(0, line.find(';')));
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                return refuse(c, 400, now);
            }
            const std::size_t size = std::stoul(digits, nullptr, 16);
            if (size == 0) {
                c.state = State::Trailer;
            } else if (r.body.size() + size > limits_.maxBodyBytes) {
                return refuse(c, 413, now);  // cut off at the limit
            } else {
                c.wanted = size;
                c.state = State::ChunkData;
            }
            break;
        }
        case State::ChunkData: {
            // A chunk is taken in pieces as it arrives: with 26 bytes wanted and 10 here, wanted
            // drops to 16 and the state stays.
            const std::size_t take = std::min(c.wanted, c.in.size());
            r.body.append(c.in, 0, take);
            c.in.erase(0, take);
            c.wanted -= take;
            if (c.wanted > 0) return;
            c.state = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            if (c.in.size() < 2) return;
            // The line break after the data is not part of the chunk's size. If it is missing,
            // size and data disagree and the framing is lost.
            if (c.in.compare(0, 2, "\r\n") != 0) return refuse(c, 400, now);
            c.in.erase(0, 2);
            c.state = State::ChunkSize;
            break;
        case State::Trailer: {
            const std::size_t eol = c.in.find("\r\n");
            if (eol == std::string::npos) {
                if (c.in.size() > kMaxLineBytes) return refuse(c, 400, now);
                return;
            }
            // Trailer fields are dropped, not added to the request's headers.
            c.in.erase(0, eol + 2);
            if (eol == 0) return answer(c, now);  // the empty line after the trailers
            break;
        }
        case State::Writing:
        case State::Lingering:
            return;
        }
    }
}

// Fills in c.request and c.closeAfter from the bytes before the blank line. On false, error holds
// the text for the log, and the request may be filled only in part.
bool HttpServer::parseHead(Connection& c, std::size_t headEnd, std::string& error) {
    HttpRequest& r = c.request;
    const std::string head = c.in.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
    // There must be exactly two spaces. "GET /a HTTP/1.1" has them at 3 and 6, which makes the
    // target "/a".
    if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) {
        error = "malformed request line \"" + logSafe(line) + "\"";
        return false;
    }
    r.method = line.substr(0, sp1);
    r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = line.substr(sp2 + 1);
    // The target must be a path or "*", so a full URL, as sent to a proxy, is refused.
    if (r.method.empty() || !std::all_of(r.method.begin(), r.method.end(), [](char ch) { return tokenChar(ch); }) ||
        r.target.empty() || (r.target[0] != '/' && r.target != "*")) {
        error = "malformed request line \"" + logSafe(line) + "\"";
        return false;
    }
    for (unsigned char ch : r.target) {
        if (ch <= 0x20 || ch == 0x7f) {
            error = "malformed request line \"" + logSafe(line) + "\"";
            return false;
        }
    }
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") {
        error = "505 version \"" + logSafe(r.version) + "\"";
        return false;
    }
    const std::size_t q = r.target.find('?');
    // "/a?b=1" splits into "/a" and "b=1"; without a question mark the whole target is the path.
    // Percent escapes are left as they are.
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);

    std::size_t contentLengths = 0;
    // lineEnd stands on the line break before the next field. The last field has none after it and
    // runs to the end of head; a request line alone skips the loop.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string field = head.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from);
        const std::size_t colon = field.find(':');
        // No folded lines, no space before the colon, no bare CR or LF or NUL.
        if (colon == 0 || colon == std::string::npos ||
            !std::all_of(field.begin(), field.begin() + long(colon), [](char ch) { return tokenChar(ch); }) ||
            field.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            error = "malformed header line \"" + logSafe(field) + "\"";
            return false;
        }
        // Header names do not depend on case, so one spelling is stored for header() to find.
        std::string name = lower(field.substr(0, colon));
        std::string value = trimSpaces(field.substr(colon + 1));
        if (name == "content-length") {
            // Two lengths, even equal ones, are how requests get smuggled past a proxy.
            if (++contentLengths > 1) {
                error = "more than one Content-Length";
                return false;
            }
        }
        r.headers.emplace_back(std::move(name), std::move(value));
    }
    const std::string te = lower(r.header("transfer-encoding"));
    if (!te.empty()) {
        if (te != "chunked") {
            error = "501 transfer coding \"" + logSafe(te) + "\"";
            return false;
        }
        // Each header gives its own answer to where the body ends, so a request with both is
        // refused.
        if (contentLengths > 0) {
            error = "both Transfer-Encoding and Content-Length";
            return false;
        }
    }
    const std::string connection = lower(r.header("connection"));
    // HTTP/1.1 keeps the connection unless asked to close it; HTTP/1.0 closes it unless asked to
    // keep it.
    c.closeAfter = r.version == "HTTP/1.0" ? connection != "keep-alive" : connection == "close";
    return true;
}

void HttpServer::refuse(Connection& c, int status, Clock::time_point now) {
    HttpResponse res;
    res.status = status;
    res.setContent(std::string(reason(status)) + "\n", "text/plain; charset=utf-8");
    c.closeAfter = true;  // what is left of the request cannot be told from the next one
    // A request refused before its first line was parsed has no method, and the log shows "-" in
    // its place.
    if (c.request.method.empty()) c.request.method = "-";
    respond(c, std::move(res), now);
}

void HttpServer::answer(Connection& c, Clock::time_point now) {
    HttpResponse res;
    // A descriptor the handler puts in fileFd now belongs to the server, which closes it after
    // sending or when the connection ends.
    handler_(c.request, res);
    respond(c, std::move(res), now);
}

void HttpServer::respond(Connection& c, HttpResponse res, Clock::time_point now) {
    // Counted before the headers are built, so the last permitted answer already says "Connection:
    // close".
    if (++c.served >= limits_.maxRequestsPerConnection) c.closeAfter = true;
    const bool head = c.request.method == "HEAD";
    // HEAD gets the length its GET would have, though no body follows.
    const off_t length = res.fileFd >= 0 ? res.fileSize : off_t(res.body.size());
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
    if (res.status != 204) out += "Content-Length: " + std::to_string(length) + "\r\n";
    out += c.closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (head || res.status == 204) {
        // No file data will be sent, so the file is closed here and not handed to the connection.
        if (res.fileFd >= 0) close(res.fileFd);
        res.fileFd = -1;
    } else if (res.fileFd < 0) {
        out += res.body;
    }
    logger_(c.peer + " " + logSafe(c.request.method, 16) + " " + logSafe(c.request.target) + " -> " +
            std::to_string(res.status));
    c.out = std::move(out);
    c.outSent = 0;
    c.fileFd = res.fileFd;
    c.fileOffset = 0;
    c.fileEnd = res.fileSize;
    c.state = State::Writing;
    // This deadline covers the whole answer; partial progress in writeTo does not extend it.
    c.deadline = now + limits_.requestTime;
    // Sending starts at once, so a short answer usually leaves without another round of poll.
    writeTo(c, now);
}

void HttpServer::writeTo(Connection& c, Clock::time_point now) {
    while (c.outSent < c.out.size()) {
        // A send may take only part; outSent remembers how far it got, and the next call goes on
        // from there. MSG_NOSIGNAL turns a vanished client into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            return closeConnection(c);
        }
        c.outSent += std::size_t(n);
    }
    while (c.fileFd >= 0 && c.fileOffset < c.fileEnd) {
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
        // Only the sending side is shut: the client sees the end of the answer, while readFrom
        // goes on draining what it still sends until it closes or a linger limit is reached.
        shutdown(c.fd, SHUT_WR);
        c.in.clear();
        c.in.shrink_to_fit();
        c.state = State::Lingering;
        c.lingered = 0;
        c.deadline = now + limits_.lingerTime;
        return;
    }
    startWaiting(c, now);
}

// Setting both descriptors to -1 makes a second call harmless; otherwise it could close a number
// the system has since given to another connection.
void HttpServer::closeConnection(Connection& c) {
    if (c.fileFd >= 0) close(c.fileFd);
    c.fileFd = -1;
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
}

}  // namespace promo
