// What the web client does alike over libcurl and over the browser's fetch:
// the two kinds of request, the body's size cap, cancelling and letting a
// finished request go. Each client has its own start, poll, complete, detach.
#include <algorithm>

#include "platform/Http.h"

namespace platform {

std::size_t HttpRequest::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    // A short count makes curl abort the transfer with CURLE_WRITE_ERROR.
    if (bytes > request->maxBodyBytes_ - std::min(request->maxBodyBytes_, request->body.size())) {
        request->tooLarge_ = true;
        return 0;
    }
    request->body.insert(request->body.end(), data, data + bytes);
    return bytes;
}

void HttpRequest::cancel() {
    if (owner_ != nullptr) owner_->cancel(*this);
}

namespace {

// As curl_easy_escape: everything but letters, digits and -._~ as %XX.
std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<HttpRequest> Http::postForm(const std::string& url, const Fields& fields) {
    Post post{{}, "application/x-www-form-urlencoded"};
    for (const auto& [name, value] : fields) {
        if (!post.body.empty()) post.body += '&';
        post.body.append(escape(name)).append("=").append(escape(value));
    }
    return start(url, &post, Redirects::Refuse);
}

std::shared_ptr<HttpRequest> Http::postJson(const std::string& url, std::string json) {
    Post post{std::move(json), "application/json"};
    return start(url, &post, Redirects::Refuse);
}

std::shared_ptr<HttpRequest> Http::getBytes(const std::string& url, Redirects redirects) {
    return start(url, nullptr, redirects);
}

void Http::cancel(HttpRequest& request) {
    if (request.owner_ != this) return;
    request.networkError = true;
    request.errorText = "cancelled";
    request.body.clear();
    detach(request);
    release(request);
}

void Http::release(HttpRequest& request) {
    // May drop the last reference: nothing may touch the request after this.
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; });
    if (it != active_.end()) active_.erase(it);
}

}  // namespace platform
