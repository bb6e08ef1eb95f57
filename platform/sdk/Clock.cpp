/*
 * Reads a UTC timestamp as date and time, optional fraction, then a closing Z, and writes out only
 * once all checks pass.
 */
#include "platform/sdk/Clock.h"

#include <cstdio>
#include <ctime>

namespace sky::sdk {

bool ParseIso8601(const std::string& text, UtcTime& out) {
    std::tm tm{};
    int millis = 0, consumed = 0;
    char zone = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &consumed) != 6)
        return false;
    const char* rest = text.c_str() + consumed;
    if (*rest == '.') {
        int digits = 0;
        // The count includes the dot, so ".250" gives 4, while ".25" gives 3 and is rejected.
        if (std::sscanf(rest, ".%3d%n", &millis, &digits) != 1 || digits != 4) return false;
        rest += digits;
    }
    if (std::sscanf(rest, "%c", &zone) != 1 || zone != 'Z' || rest[1] != '\0') return false;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60 || millis < 0)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC, where mktime would apply the local zone.
    std::time_t secs = timegm(&tm);
    out = FromUnixMillis(static_cast<int64_t>(secs) * 1000 + millis);
    return true;
}

}  // namespace sky::sdk
