#pragma once
// The process's one web client, polled once per frame after input. Tests
// install their own with short time-outs and their own certificate authority.
#include "platform/Http.h"

namespace platform {

Http& network();
void installNetwork(HttpSettings settings = {});

}  // namespace platform
