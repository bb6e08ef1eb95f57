#include "platform/core/Time.h"

#include <chrono>

namespace sky {

double Time::realtimeSinceStartup() const {
    if (clock) return clock->Now() - clockOrigin;
    // A Time outside any World: measure from the first call.
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

}  // namespace sky
