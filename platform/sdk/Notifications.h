#pragma once
// Local notifications (shaped after Android's): the runtime permission, channels, cancelling
// and scheduling with an explicit id. Scheduling calls throw ServiceError on failure.
#include "platform/sdk/Clock.h"
#include "platform/sdk/Task.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sky::sdk {

enum class PermissionStatus { NotRequested, Allowed, Denied };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    // 0 to 4; 3 is Android's default importance.
    int importance = 3;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    bool canBypassDnd = false;
};

struct Notification {
    std::string title;
    std::string text;
    UtcTime fireTime;
    // Empty: fires once.
    std::optional<std::chrono::seconds> repeatInterval;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual PermissionStatus RequestPermission(std::string_view permission) = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Throws ServiceError.
    virtual void CancelAllNotifications() = 0;
    // Replaces any notification with the same id. Throws ServiceError (unknown channel,
    // non-positive repeat interval, service failure).
    virtual void SendNotification(const Notification& notification, std::string_view channelId, int id) = 0;
};

}  // namespace sky::sdk
