/*
 * Cuts one HTTP request at a time out of a byte stream that arrives in arbitrary pieces. Bytes
 * gather in in_, and next() moves through states for the head, a counted or chunked body and the
 * trailers, removing what it has used and returning More where bytes are missing. Once it returns
 * Request or Refused it repeats that result until startNext() resets the reader. Bytes beyond a
 * complete request stay in in_ and begin the next one.
 */
#include "RequestReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "LogText.h"

namespace front {

namespace {

// Room for one chunk-size line or trailer line; anything longer is refused.
constexpr std::size_t kMaxLineBytes = 256;

// The cast matters: tolower() is undefined for the negative values a plain char can have.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool tokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The length a Content-Length value gives, or SIZE_MAX when it is not a plain
// number or is too large for anything this server takes.
std::size_t contentLength(const std::string& value) {
    // Eighteen digits stay below 10^18, which fits 64 bits, so the loop cannot overflow.
    if (value.empty() || value.size() > 18) return SIZE_MAX;
    std::size_t n = 0;
    for (unsigned char c : value) {
        if (!std::isdigit(c)) return SIZE_MAX;
        n = n * 10 + (c - '0');
    }
    return n;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "a%20b+c" into "a b c". A percent sign without two hex digits after it is kept, so "50%"
// stays "50%".
std::string percentDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Names are stored in lower case and compared exactly, so ask in lower case. The first of several
// equal names wins, and a missing header looks like an empty one.
std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return {};
}

// The first match wins, and value is left alone when there is none. Splitting comes before
// decoding, so "a=1%262&b" gives a as "1&2" and b as an empty string.
bool HttpRequest::param(const std::string& name, std::string& value) const {
    std::size_t from = 0;
    while (from <= query.size()) {
        std::size_t end = query.find('&', from);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(from, end - from);
        const std::size_t eq = pair.find('=');
        if (percentDecode(pair.substr(0, eq)) == name) {
            value = eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
            return true;
        }
        from = end + 1;
    }
    return false;
}

// With limits of 8192 and 16384 the cap is 24832 bytes. Chunk data moved from in_ to the body
// still counts, so moving it frees no room.
std::size_t RequestReader::room() const {
    const std::size_t cap = maxHeadBytes_ + maxBodyBytes_ + kMaxLineBytes;
    const std::size_t held = in_.size() + request_.body.size();
    return cap > held ? cap - held : 0;
}

bool RequestReader::takeContinue() {
    const bool c = continue_;
    continue_ = false;
    return c;
}

// Resets everything but in_, where a pipelined request may already be waiting.
void RequestReader::startNext() {
    state_ = State::Head;
    request_ = HttpRequest{};
    wanted_ = 0;
    status_ = 0;
    error_.clear();
    continue_ = false;
    closeAfter_ = false;
}

// Drops pipelined input too, so use it only on a connection that will read no further request.
void RequestReader::release() {
    in_.clear();
    in_.shrink_to_fit();
    request_.body.clear();
    request_.body.shrink_to_fit();
}

RequestReader::Result RequestReader::refuse(int status, std::string error) {
    state_ = State::Refused;
    status_ = status;
    error_ = std::move(error);
    closeAfter_ = true;  // what is left of the request cannot be told from the next one
    if (request_.method.empty()) request_.method = "-";
    return Result::Refused;
}

// A break goes on to the next state with the bytes already held, so one call gets as far as the
// input allows.
RequestReader::Result RequestReader::next() {
    HttpRequest& r = request_;
    for (;;) {
        switch (state_) {
        case State::Head: {
            const std::size_t end = in_.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (in_.size() > maxHeadBytes_) return refuse(431);
                return Result::More;
            }
            // in_ may hold body bytes as well, so the head is measured by its end plus the 4 bytes
            // of the blank line: at a limit of 8192, end may be at most 8188.
            if (end + 4 > maxHeadBytes_) return refuse(431);
            if (!parseHead(end)) {
                // parseHead() passes the status as a prefix of error_, as in "505 version ...";
                // without one it is a 400. Client text comes only after fixed words, so it cannot
                // choose the status.
                return refuse(error_.rfind("505", 0) == 0 ? 505 : error_.rfind("501", 0) == 0 ? 501 : 400, error_);
            }
            in_.erase(0, end + 4);
            const std::string te = lower(r.header("transfer-encoding"));
            const std::string cl = r.header("content-length");
            if (!te.empty()) {
                state_ = State::ChunkSize;
            } else if (!cl.empty()) {
                const std::size_t len = contentLength(cl);
                if (len > maxBodyBytes_) return refuse(413);  // before any of the body
                wanted_ = len;
                state_ = State::Body;
            } else {
                state_ = State::Done;
                return Result::Request;
            }
            // Reached only when a body follows and its announced length was accepted, so no client
            // is invited to send a body already refused.
            continue_ = lower(r.header("expect")) == "100-continue";
            break;
        }
        case State::Body:
            // With 10 bytes wanted and 14 held, 10 become the body and 4 stay. A length of 0
            // finishes at once.
            if (in_.size() < wanted_) return Result::More;
            r.body = in_.substr(0, wanted_);
            in_.erase(0, wanted_);
            state_ = State::Done;
            return Result::Request;
        case State::ChunkSize: {
            const std::size_t eol = in_.find("\r\n");
            if (eol == std::string::npos) {
                if (in_.size() > kMaxLineBytes) return refuse(400);
                return Result::More;
            }
            const std::string line = in_.substr(0, eol);
            in_.erase(0, eol + 2);
            // Cuts off a chunk extension: "1a;name=x" leaves "1a", a chunk of 26 bytes. At most
            // eight hex digits keep the value below 2^32, so stoul() cannot throw for its range.
            const std::string digits = trimSpaces(line.substr(0, line.find(';')));
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                return refuse(400);
            }
            const std::size_t size = std::stoul(digits, nullptr, 16);
            if (size == 0) {
                state_ = State::Trailer;
            } else if (r.body.size() + size > maxBodyBytes_) {
                return refuse(413);  // cut off at the limit
            } else {
                wanted_ = size;
                state_ = State::ChunkData;
            }
            break;
        }
        case State::ChunkData: {
            // Takes what is there and remembers the rest: of 26 bytes with 10 held, wanted_ drops
            // to 16.
            const std::size_t take = std::min(wanted_, in_.size());
            r.body.append(in_, 0, take);
            in_.erase(0, take);
            wanted_ -= take;
            if (wanted_ > 0) return Result::More;
            state_ = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            if (in_.size() < 2) return Result::More;
            // Anything but a line break here means the chunk size did not match its data.
            if (in_.compare(0, 2, "\r\n") != 0) return refuse(400);
            in_.erase(0, 2);
            state_ = State::ChunkSize;
            break;
        case State::Trailer: {
            const std::size_t eol = in_.find("\r\n");
            if (eol == std::string::npos) {
                if (in_.size() > kMaxLineBytes) return refuse(400);
                return Result::More;
            }
            // Trailer lines are discarded and do not reach headers.
            in_.erase(0, eol + 2);
            if (eol == 0) {  // the empty line after the trailers
                state_ = State::Done;
                return Result::Request;
            }
            break;
        }
        case State::Done:
            return Result::Request;
        case State::Refused:
            return Result::Refused;
        }
    }
}

// headEnd leaves out the blank line and the last line's own break. On false, error_ says why, and
// what was parsed so far stays in the request, so the refusal can be logged with it.
bool RequestReader::parseHead(std::size_t headEnd) {
    HttpRequest& r = request_;
    const std::string head = in_.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed, so "GET /a b HTTP/1.1" is malformed.
    if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) {
        error_ = "malformed request line \"" + logSafe(line) + "\"";
        return false;
    }
    r.method = line.substr(0, sp1);
    r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = line.substr(sp2 + 1);
    if (r.method.empty() || !std::all_of(r.method.begin(), r.method.end(), [](char ch) { return tokenChar(ch); }) ||
        r.target.empty() || (r.target[0] != '/' && r.target != "*")) {
        error_ = "malformed request line \"" + logSafe(line) + "\"";
        return false;
    }
    // Unsigned, so that bytes from 0x80 up pass; as negative chars they would fail the comparison.
    for (unsigned char ch : r.target) {
        if (ch <= 0x20 || ch == 0x7f) {
            error_ = "malformed request line \"" + logSafe(line) + "\"";
            return false;
        }
    }
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") {
        error_ = "505 version \"" + logSafe(r.version) + "\"";
        return false;
    }
    const std::size_t q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);

    std::size_t contentLengths = 0;
    // lineEnd is the break before the next header. It becomes npos on the last line, and is npos
    // from the start when there are no headers.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string field = head.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from);
        const std::size_t colon = field.find(':');
        // No folded lines, no space before the colon, no bare CR or LF or NUL.
        if (colon == 0 || colon == std::string::npos ||
            !std::all_of(field.begin(), field.begin() + long(colon), [](char ch) { return tokenChar(ch); }) ||
            field.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            error_ = "malformed header line \"" + logSafe(field) + "\"";
            return false;
        }
        std::string name = lower(field.substr(0, colon));
        std::string value = trimSpaces(field.substr(colon + 1));
        if (name == "content-length") {
            // Two lengths, even equal ones, are how requests get smuggled past a proxy.
            if (++contentLengths > 1) {
                error_ = "more than one Content-Length";
                return false;
            }
        }
        r.headers.emplace_back(std::move(name), std::move(value));
    }
    const std::string te = lower(r.header("transfer-encoding"));
    if (!te.empty()) {
        if (te != "chunked") {
            error_ = "501 transfer coding \"" + logSafe(te) + "\"";
            return false;
        }
        // The two could put the end of the body in different places, and a proxy in front might go
        // by the other one.
        if (contentLengths > 0) {
            error_ = "both Transfer-Encoding and Content-Length";
            return false;
        }
    }
    const std::string connection = lower(r.header("connection"));
    closeAfter_ = r.version == "HTTP/1.0" ? connection != "keep-alive" : connection == "close";
    return true;
}

}  // namespace front
