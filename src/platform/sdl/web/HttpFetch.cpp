// Http for the browser build: the same rules as the libcurl client in
// Http.cpp (10 s time-out, http and https only, 2xx only, a cap on bodies,
// posts never follow a redirect), on the page's fetch (Module.sixpocketsHttp
// in pre.js). The browser answers between frames; the answer is kept until
// the next poll(), so the game sees requests finish at the same point of the
// frame as natively.
//
// What the browser decides itself: certificates (its own store), the user
// agent, and CORS: the server must allow this page's origin. A failure's
// text says why as far as the page can tell (its policy, CORS or a redirect,
// no answer), never the browser's bare status text.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/Http.h"

namespace platform {

namespace {

std::shared_ptr<HttpRequest> failed(std::shared_ptr<HttpRequest> request, const char* why) {
    request->networkError = true;
    request->errorText = why;
    return request;
}

bool httpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

// The page's fetch needs no handle of ours: multi_ only says "ready".
Http::Http(HttpSettings settings) : settings_(std::move(settings)) { multi_ = this; }

Http::~Http() {
    for (auto& request : active_) {
        request->networkError = true;
        request->errorText = "cancelled";
        detach(*request);
    }
    active_.clear();
}

struct HttpBackend {
    static int idOf(const HttpRequest& request) { return static_cast<int>(reinterpret_cast<std::intptr_t>(request.easy_)); }
    static bool arrived(const HttpRequest& request) {
        return EM_ASM_INT({ return Module.sixpocketsHttp.done($0) ? 1 : 0; }, idOf(request)) != 0;
    }
};

std::shared_ptr<HttpRequest> Http::start(const std::string& url, const Post* post, Redirects redirects) {
    auto request = std::make_shared<HttpRequest>();
    request->finished_ = true;
    if (multi_ == nullptr) return failed(request, "network unavailable");
    // Addresses come from the server's reply: never let them reach any other scheme.
    if (!httpAddress(url)) return failed(request, "unsupported protocol");
    request->maxBodyBytes_ = settings_.maxBodyBytes;
    const long timeoutMs = std::max(settings_.connectTimeoutMs, settings_.totalTimeoutMs);
    if (post != nullptr) request->postData_ = post->body;
    const int id = EM_ASM_INT(
        {
            var body = $2 ? HEAPU8.slice($3, $3 + $4) : null;
            return Module.sixpocketsHttp.start(UTF8ToString($0), $2 ? 'POST' : 'GET', UTF8ToString($1), body, $5 != 0,
                                               $6, $7);
        },
        url.c_str(), post != nullptr ? post->contentType : "", post != nullptr ? 1 : 0, request->postData_.data(),
        static_cast<int>(request->postData_.size()), redirects == Redirects::Refuse ? 1 : 0,
        static_cast<int>(timeoutMs), static_cast<double>(settings_.maxBodyBytes));
    request->easy_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
    request->owner_ = this;
    request->finished_ = false;
    active_.push_back(request);
    return request;
}

void Http::poll() {
    // complete() removes from active_: walk a copy.
    auto now = active_;
    for (auto& request : now)
        if (HttpBackend::arrived(*request)) complete(*request, 0);
}

void Http::complete(HttpRequest& request, int) {
    const int id = HttpBackend::idOf(request);
    const long code = EM_ASM_INT({ return Module.sixpocketsHttp.status($0); }, id);
    request.status = code;
    request.body.clear();
    char why[256] = {};
    EM_ASM({ stringToUTF8(Module.sixpocketsHttp.error($0), $1, $2); }, id, why, static_cast<int>(sizeof why));
    const int size = EM_ASM_INT({ return Module.sixpocketsHttp.size($0); }, id);
    if (why[0] == '\0' && size > 0 && static_cast<std::size_t>(size) <= request.maxBodyBytes_) {
        request.body.resize(static_cast<std::size_t>(size));
        EM_ASM({ Module.sixpocketsHttp.take($0, $1); }, id, request.body.data());
    }
    if (why[0] != '\0') {
        // No answer the game may read: offline, refused, timed out, too large,
        // blocked by CORS or the page's policy, or a redirect refused.
        request.networkError = true;
        request.body.clear();
        request.errorText = why;
    } else if (code < 200 || code >= 300) {
        request.httpError = true;
        request.errorText = "HTTP " + std::to_string(code);
    }
    detach(request);
    release(request);
}

void Http::detach(HttpRequest& request) {
    if (request.easy_ != nullptr) EM_ASM({ Module.sixpocketsHttp.close($0); }, HttpBackend::idOf(request));
    request.easy_ = nullptr;
    request.owner_ = nullptr;
    request.finished_ = true;
}

}  // namespace platform
