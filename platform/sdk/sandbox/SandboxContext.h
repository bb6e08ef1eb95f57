#pragma once
// What every sandbox is built with: the world's settings and console, the threads notices go
// to, and the UTC clock.
#include "platform/core/Console.h"
#include "platform/core/Settings.h"
#include "platform/sdk/Clock.h"
#include "platform/sdk/Threading.h"

#include <memory>

namespace sky::sdk {

struct SandboxContext {
    Settings* settings = nullptr;
    Console* console = nullptr;
    MainThreadQueue* mainThread = nullptr;
    ServiceWorker* worker = nullptr;
    std::shared_ptr<UtcClock> clock;
    Threading threading = Threading::Worker;
};

}  // namespace sky::sdk
