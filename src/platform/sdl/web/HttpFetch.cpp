// Http for the browser build: the same rules as the libcurl client in
// Http.cpp (10 s time-out, http and https only, 2xx only, a cap on bodies),
// on emscripten_fetch. The browser answers between frames; the answer is
// kept until the next poll(), so the game sees requests finish at the same
// point of the frame as natively.
//
// What the browser decides itself: redirects (followed, at most its own
// limit), certificates (its own store), the user agent, and CORS: the
// server must allow this page's origin.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/Http.h"

namespace platform {

namespace {

std::shared_ptr<HttpRequest> failed(std::shared_ptr<HttpRequest> request, const char* why) {
    request->networkError = true;
    request->errorText = why;
    return request;
}

bool httpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

HttpRequest* requestOf(emscripten_fetch_t* fetch) { return static_cast<HttpRequest*>(fetch->userData); }

}  // namespace

// The browser's fetch needs no handle of ours: multi_ only says "ready".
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
    static void onProgress(emscripten_fetch_t* fetch) {
        HttpRequest* request = requestOf(fetch);
        if (request == nullptr) return;
        // Announced or received beyond the cap: poll() ends the transfer.
        const std::uint64_t seen = std::max(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
        if (seen > request->maxBodyBytes_) request->tooLarge_ = true;
    }
    static void onDone(emscripten_fetch_t* fetch) {
        HttpRequest* request = requestOf(fetch);
        if (request != nullptr) request->arrived_ = true;
    }
};

std::shared_ptr<HttpRequest> Http::start(const std::string& url, const Post* post, Redirects) {
    auto request = std::make_shared<HttpRequest>();
    request->finished_ = true;
    if (multi_ == nullptr) return failed(request, "network unavailable");
    // Addresses come from the server's reply: never let them reach any other scheme.
    if (!httpAddress(url)) return failed(request, "unsupported protocol");
    request->maxBodyBytes_ = settings_.maxBodyBytes;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(settings_.connectTimeoutMs, settings_.totalTimeoutMs));
    attr.userData = request.get();
    attr.onsuccess = HttpBackend::onDone;
    attr.onerror = HttpBackend::onDone;
    attr.onprogress = HttpBackend::onProgress;
    // emscripten_fetch reads the headers while it sets the request up, before it returns.
    const char* headers[] = {"Content-Type", post != nullptr ? post->contentType : "", nullptr};
    if (post != nullptr) {
        request->postData_ = post->body;
        std::strcpy(attr.requestMethod, "POST");
        attr.requestHeaders = headers;
        attr.requestData = request->postData_.data();
        attr.requestDataSize = request->postData_.size();
    } else {
        std::strcpy(attr.requestMethod, "GET");
    }
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (fetch == nullptr) return failed(request, "could not set up the request");
    request->easy_ = fetch;
    request->owner_ = this;
    request->finished_ = false;
    active_.push_back(request);
    // A request refused at once (a bad address) has answered already.
    return request;
}

void Http::poll() {
    // complete() removes from active_: walk a copy.
    auto now = active_;
    for (auto& request : now) {
        if (request->tooLarge_ && !request->arrived_) {
            complete(*request, -1);
        } else if (request->arrived_) {
            complete(*request, 0);
        }
    }
}

void Http::complete(HttpRequest& request, int) {
    auto* fetch = static_cast<emscripten_fetch_t*>(request.easy_);
    const long code = fetch->status;
    request.status = code;
    request.body.clear();
    if (!request.tooLarge_ && code >= 200 && code < 300 && fetch->readyState == 4) {
        HttpRequest::onBody(const_cast<char*>(fetch->data), 1, static_cast<std::size_t>(fetch->numBytes), &request);
    }
    if (request.tooLarge_) {
        request.networkError = true;
        request.body.clear();
        request.errorText = "body too large";
    } else if (code == 0 || code == 0xFFFF || fetch->readyState != 4) {
        // No answer: offline, refused, timed out, or blocked by CORS.
        request.networkError = true;
        request.errorText = fetch->statusText[0] ? fetch->statusText : "network error";
    } else if (code < 200 || code >= 300) {
        request.httpError = true;
        request.errorText = "HTTP " + std::to_string(code);
    }
    detach(request);
    release(request);
}

void Http::detach(HttpRequest& request) {
    if (auto* fetch = static_cast<emscripten_fetch_t*>(request.easy_)) {
        // Closing a transfer in flight calls its error handler at once: no one listens any more.
        fetch->userData = nullptr;
        fetch->__attributes.onerror = nullptr;
        fetch->__attributes.onsuccess = nullptr;
        fetch->__attributes.onprogress = nullptr;
        emscripten_fetch_close(fetch);
    }
    request.easy_ = nullptr;
    request.owner_ = nullptr;
    request.finished_ = true;
}

}  // namespace platform
