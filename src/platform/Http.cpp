#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>

namespace platform {

namespace {

// Such a request never enters active_ and has no owner_, so a later cancel() on it does nothing.
std::shared_ptr<HttpRequest> failed(std::shared_ptr<HttpRequest> request, const char* why) {
    request->networkError = true;
    request->errorText = why;
    return request;
}

}  // namespace

Http::Http(HttpSettings settings) : settings_(std::move(settings)) {
    // Reference-counted by curl itself; paired with the cleanup in ~Http.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

Http::~Http() {
    // Callers may still hold these requests, so each is marked done and loses its owner_, which
    // keeps a later cancel() from reaching a dead client. release() is not used here because it
    // would erase from active_ during the loop. The easy handles must leave the multi handle
    // before that is cleaned up.
    for (auto& request : active_) {
        request->networkError = true;
        request->errorText = "cancelled";
        detach(*request);
    }
    active_.clear();
    if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> Http::start(const std::string& url, const Post* post, Redirects redirects) {
    auto request = std::make_shared<HttpRequest>();
    // Requests that cannot start are done at once, like any other network error.
    request->finished_ = true;
    if (multi_ == nullptr) return failed(request, "network unavailable");
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return failed(request, "network unavailable");

    request->maxBodyBytes_ = settings_.maxBodyBytes;
    request->curlError_.assign(CURL_ERROR_SIZE, '\0');

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(request.get()));
    set(CURLOPT_ERRORBUFFER, request->curlError_.data());
    set(CURLOPT_WRITEFUNCTION, &HttpRequest::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(request.get()));
    set(CURLOPT_NOSIGNAL, 1L);
    if (!settings_.userAgent.empty()) set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
    // Addresses come from the server's reply: never let them reach file:// or
    // any other scheme, not even through a redirect.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, redirects == Redirects::Follow ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, settings_.maxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) set(CURLOPT_CAINFO, settings_.caFile.c_str());
    // Stops early when the length is announced; onBody catches the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBodyBytes));

    if (post != nullptr) {
        request->postData_ = post->body;
        // "Expect:" off: a body over curl's threshold would otherwise wait for a 100 Continue.
        auto* headers = curl_slist_append(nullptr, (std::string("Content-Type: ") + post->contentType).c_str());
        if (headers != nullptr) headers = curl_slist_append(headers, "Expect:");
        request->headers_ = headers;
        ok = ok && headers != nullptr;
        set(CURLOPT_HTTPHEADER, headers);
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->postData_.size()));
        set(CURLOPT_POSTFIELDS, request->postData_.c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }

    if (!ok || curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(static_cast<curl_slist*>(request->headers_));
        request->headers_ = nullptr;
        return failed(request, "could not set up the request");
    }
    request->easy_ = easy;
    request->owner_ = this;
    request->finished_ = false;
    active_.push_back(request);
    return request;
}

// A non-empty active_ implies a valid multi_, since start() refuses requests without one.
void Http::poll() {
    if (active_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message dies with its handle: take what we need first.
        const CURLcode result = message->data.result;
        void* self = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &self);
        if (self != nullptr) complete(*static_cast<HttpRequest*>(self), result);
    }
}

void Http::complete(HttpRequest& request, int curlResult) {
    const auto result = static_cast<CURLcode>(curlResult);
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(request.easy_), CURLINFO_RESPONSE_CODE, &code);
    request.status = code;
    if (result == CURLE_OK) {
        // Only a 2xx answer carries what was asked for; a 3xx here is a
        // redirect that was not followed.
        if (code < 200 || code >= 300) {
            request.httpError = true;
            request.errorText = "HTTP " + std::to_string(code);
        }
    } else {
        request.networkError = true;
        request.body.clear();
        if (request.tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            request.tooLarge_ = true;  // announced too large, or grew past the cap
            request.errorText = "body too large";
        } else if (request.curlError_[0] != '\0') {
            request.errorText = request.curlError_.data();
        } else {
            request.errorText = curl_easy_strerror(result);
        }
    }
    detach(request);
    release(request);
}

// Leaves active_ untouched, so the destructor can call it while looping. The header list is freed
// only after the handle that uses it.
void Http::detach(HttpRequest& request) {
    auto* easy = static_cast<CURL*>(request.easy_);
    if (easy != nullptr) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(static_cast<curl_slist*>(request.headers_));
    request.headers_ = nullptr;
    request.easy_ = nullptr;
    request.owner_ = nullptr;
    request.finished_ = true;
}

}  // namespace platform
