#pragma once
// The library's console switch, shared with service threads. The per-frame step and every
// main-thread log call copy Vantora.EnableLogs into `enabled`; a notice on a service thread
// logs with the last copied value. Outlives the component, so a late notice never dangles.
#include "platform/core/Console.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace vantora::detail {

struct LogChannel {
    sky::Console* console = nullptr;
    std::atomic<bool> enabled{false};
    // The one-time line that logging is switched off is still due.
    std::atomic<bool> logOnce{true};

    void Write(std::string_view msg) {
        if (!console) return;
        if (enabled.load(std::memory_order_relaxed)) {
            console->Log("Vantora: " + std::string(msg));
        } else if (logOnce.exchange(false)) {
            console->Log("Vantora: All Logs are Disabled");
        }
    }
};

}  // namespace vantora::detail
