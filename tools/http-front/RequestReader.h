#pragma once
// Reads HTTP/1.1 requests out of the bytes one connection sends, with no
// socket of its own, so every way a client can frame a request is checked
// in one place (and fuzzed: fuzz/Targets.h).
// - A head is at most maxHeadBytes; a Content-Length above maxBodyBytes is
//   refused (413) as soon as the head is read, before any of the body; a
//   chunked body is cut off at the limit.
// - Two Content-Lengths, Transfer-Encoding with a Content-Length, folded
//   or malformed header lines and codings other than chunked are refused:
//   they are how requests get smuggled past a proxy.
// - What it holds is bounded by room(): never more than one head, one body
//   and a line of framing.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace front {

struct HttpRequest {
    std::string method, target, path, query, version;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;
    // The value of a header (NAME in lower case), "" when absent.
    std::string header(const std::string& name) const;
    // The percent-decoded value of the query's first NAME=..., false when absent.
    bool param(const std::string& name, std::string& value) const;
};

class RequestReader {
public:
    enum class Result { More, Request, Refused };

    RequestReader(std::size_t maxHeadBytes, std::size_t maxBodyBytes)
        : maxHeadBytes_(maxHeadBytes), maxBodyBytes_(maxBodyBytes) {}

    // Bytes that may be added now; 0 means the request is too large to hold.
    std::size_t room() const;
    void add(const char* data, std::size_t n) { in_.append(data, n); }
    // Takes what has arrived as far as it goes. Request: request() is whole.
    // Refused: status() says why (400, 413, 431, 501, 505), error() what to log.
    Result next();
    // Starts on the next request; bytes already sent for it (pipelined) stay.
    void startNext();

    HttpRequest& request() { return request_; }
    int status() const { return status_; }
    const std::string& error() const { return error_; }
    // True once, after the head of a request that asked for "100-continue".
    bool takeContinue();
    // Whether the client asked for the connection to end after this request.
    bool closeAfter() const { return closeAfter_; }
    // Nothing of a request has arrived yet.
    bool idle() const { return state_ == State::Head && in_.empty(); }
    // Bytes held, for the server's own accounting.
    std::size_t held() const { return in_.size() + request_.body.size(); }
    void release();

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done, Refused };
    Result refuse(int status, std::string error = {});
    bool parseHead(std::size_t headEnd);

    std::size_t maxHeadBytes_, maxBodyBytes_;
    State state_ = State::Head;
    std::string in_;
    HttpRequest request_;
    std::size_t wanted_ = 0;
    int status_ = 0;
    std::string error_;
    bool continue_ = false;
    bool closeAfter_ = false;
};

}  // namespace front
