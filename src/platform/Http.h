#pragma once
// The game's web client: a form post for the banner list, plain GETs for
// banner pictures and the world rating's top list, and a JSON post for a
// rating submission. Natively it sits on libcurl's multi interface (Http.cpp),
// in the browser on emscripten_fetch (sdl/web/HttpFetch.cpp); either way it is
// stepped by poll() once per frame from the main loop, so no request ever
// blocks a frame, no thread is started, and a request is seen done only at a poll.
//
// The caller keeps a shared_ptr<HttpRequest> and looks at done() each frame.
// Http holds its own reference while a transfer runs, so dropping the request
// early is safe; destroying the Http ends every transfer still running.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Http;

struct HttpSettings {
    // Network time, not game time: a paused game still times out its requests.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 10000;
    long maxRedirects = 3;
    // Banner lists are a few hundred bytes and pictures well under a megabyte.
    std::size_t maxBodyBytes = 2 * 1024 * 1024;
    // PEM file of CA certificates to trust in place of the default bundle
    // (tests use their own CA); empty keeps the system's.
    std::string caFile;
    // The game's name and version (set by boot); empty sends none.
    std::string userAgent;
};

class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool done() const { return finished_; }
    // Ends the transfer; the request then counts as done with a network error.
    void cancel();
    std::string text() const { return std::string(body.begin(), body.end()); }
    // A network error because the body passed the size cap: asking again brings the same.
    bool tooLarge() const { return tooLarge_; }

    // Valid once done(): exactly one of the error flags is set on failure.
    bool networkError = false;
    bool httpError = false;
    long status = 0;
    std::string errorText;
    std::vector<std::uint8_t> body;

private:
    friend class Http;
    friend struct HttpBackend;  // the browser's fetch callbacks
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);

    Http* owner_ = nullptr;
    void* easy_ = nullptr;  // CURL*, or the page's request number in the browser
    bool finished_ = false;
    bool arrived_ = false;  // browser: the answer is in, for the next poll()
    bool tooLarge_ = false;
    std::size_t maxBodyBytes_ = 0;
    std::string postData_;
    std::vector<char> curlError_;
    void* headers_ = nullptr;  // curl_slist*, alive as long as the transfer
};

class Http {
public:
    explicit Http(HttpSettings settings = {});
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;
    ~Http();

    using Fields = std::vector<std::pair<std::string, std::string>>;
    // A redirect not followed ends the request with its 3xx as an HTTP error.
    enum class Redirects { Follow, Refuse };

    // Posts never follow a redirect: that would hand the body to whoever the
    // answer names.
    // application/x-www-form-urlencoded, fields in the given order.
    std::shared_ptr<HttpRequest> postForm(const std::string& url, const Fields& fields);
    std::shared_ptr<HttpRequest> getBytes(const std::string& url, Redirects redirects = Redirects::Follow);
    // application/json, the body as given.
    std::shared_ptr<HttpRequest> postJson(const std::string& url, std::string json);

    // Moves every transfer on as far as it can go without waiting and marks
    // the finished ones done. Call once per frame.
    void poll();

    std::size_t pending() const { return active_.size(); }
    const HttpSettings& settings() const { return settings_; }

private:
    friend class HttpRequest;
    // A post carries its body and content type; nullptr is a GET.
    struct Post {
        std::string body;
        const char* contentType;
    };
    std::shared_ptr<HttpRequest> start(const std::string& url, const Post* post, Redirects redirects);
    void complete(HttpRequest& request, int curlResult);
    void cancel(HttpRequest& request);
    void detach(HttpRequest& request);
    void release(HttpRequest& request);

    HttpSettings settings_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::shared_ptr<HttpRequest>> active_;
};

}  // namespace platform
