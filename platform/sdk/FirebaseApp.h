#pragma once
// The Firebase application service: checks (and tries to fix) the platform dependencies that
// every other Firebase service needs.
#include "platform/sdk/Task.h"

#include <optional>
#include <string_view>

namespace sky::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

class FirebaseApp {
public:
    virtual ~FirebaseApp() = default;
    // Completes on the service's thread with the resulting status.
    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
};

}  // namespace sky::sdk
