// What a request does alike over libcurl and over the browser's fetch: the
// body's size cap and cancelling through its client.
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

}  // namespace platform
