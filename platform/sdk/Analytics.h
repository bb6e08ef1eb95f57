#pragma once
// The analytics service (shaped after Firebase Analytics): events by name with optional
// parameters. The service checks every event against its naming rules (CheckEvent); a rejected
// event is not recorded and the service writes one console error that says why.
#include "platform/sdk/Clock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky::sdk {

using ParameterValue = std::variant<std::string, int64_t, double>;

struct Parameter {
    std::string name;
    ParameterValue value;
};

// Rules: event and parameter names of 1 to 40 letters, digits and underscores starting with a
// letter and not with "firebase_", "google_" or "ga_"; at most 25 parameters; text values at
// most 100 characters. Returns why the event breaks them, or empty when it does not.
std::string CheckEvent(std::string_view name, const std::vector<Parameter>& parameters);

class Analytics {
public:
    virtual ~Analytics() = default;
    // Main thread.
    virtual void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) = 0;

    void LogEvent(std::string_view name) { LogEvent(name, std::vector<Parameter>{}); }
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
        LogEvent(name, std::vector<Parameter>{{std::string(parameter), ParameterValue(std::string(value))}});
    }
    void LogEvent(std::string_view name, std::string_view parameter, int64_t value) {
        LogEvent(name, std::vector<Parameter>{{std::string(parameter), ParameterValue(value)}});
    }
};

}  // namespace sky::sdk
