#pragma once
// The store's in-app update service: ask for update info, start a (flexible) update, complete
// it (install and restart).
#include "platform/sdk/Task.h"

#include <optional>
#include <string_view>

namespace sky::sdk {

enum class UpdateAvailability { Unknown, UpdateNotAvailable, UpdateAvailable, DeveloperTriggeredUpdateInProgress };

enum class AppUpdateErrorCode {
    NoError,
    ErrorUnknown,
    ErrorApiNotAvailable,
    ErrorInvalidRequest,
    ErrorUpdateUnavailable,
    ErrorUpdateNotAllowed,
    ErrorDownloadNotPresent,
    ErrorUpdateInProgress,
    ErrorInternalError,
    ErrorUserCanceled,
    ErrorUpdateFailed,
    ErrorPlayStoreNotFound,
    ErrorAppNotOwned,
};
const char* AppUpdateErrorCodeName(AppUpdateErrorCode c);
std::optional<AppUpdateErrorCode> ParseAppUpdateErrorCode(std::string_view name);

struct AppUpdateInfo {
    UpdateAvailability availability = UpdateAvailability::Unknown;
    // Days since the store learnt of the update; empty when it reports none.
    std::optional<int> clientVersionStalenessDays;
    // 0 (lowest) to 5.
    int updatePriority = 0;
};

struct AppUpdateInfoResult {
    AppUpdateErrorCode error = AppUpdateErrorCode::NoError;
    AppUpdateInfo info;
};

enum class AppUpdateType { Flexible, Immediate };

struct AppUpdateOptions {
    AppUpdateType type = AppUpdateType::Flexible;
    bool allowAssetPackDeletion = false;
    static AppUpdateOptions FlexibleAppUpdateOptions(bool allowAssetPackDeletion = false) {
        return {AppUpdateType::Flexible, allowAssetPackDeletion};
    }
};

class AppUpdateManager {
public:
    virtual ~AppUpdateManager() = default;
    virtual Task<AppUpdateInfoResult> GetAppUpdateInfo() = 0;
    // Completes when the download has finished or failed.
    virtual Task<AppUpdateErrorCode> StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) = 0;
    // Installs a downloaded update; on a device the application restarts and this never
    // completes, so a completion always carries what went wrong (or NoError in the sandbox).
    virtual Task<AppUpdateErrorCode> CompleteUpdate() = 0;
};

}  // namespace sky::sdk
