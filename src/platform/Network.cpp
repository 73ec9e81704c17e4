/*
 * Holds the one web client, made on first use or replaced by installNetwork(). The frame hooks
 * look it up through network() on each call, so they follow a replacement.
 */
#include "platform/Network.h"

#include <memory>

#include "platform/Engine.h"

namespace platform {
namespace {
std::unique_ptr<Http>& instance() {
    static std::unique_ptr<Http> h;
    return h;
}
}  // namespace

Http& network() {
    if (!instance()) instance() = std::make_unique<Http>();
    return *instance();
}

void installNetwork(HttpSettings settings) {
    instance() = std::make_unique<Http>(std::move(settings));
    Engine::get().afterInput.push_back([] { network().poll(); });
    Engine::get().busyChecks.push_back([] { return network().pending() > 0; });
}

}  // namespace platform
