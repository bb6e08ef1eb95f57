#pragma once
// The local device services: notifications and network reachability.
//
// Notifications: channels and the schedule are kept in an SQLite database (tables "channels"
// and "notifications": id, channel, title, text, fire_time_ms, fire_time, repeat_seconds).
//   sandbox.notifications.permission  "allow" (default) or "deny"
//   sandbox.notifications.fail        "", "cancel" or "send": that call throws
// Reachability: the console override, else SKYLINE_NETWORK, else the setting "sandbox.network"
// ("up", "down" or "auto"), else the machine's interfaces: reachable when an interface other
// than loopback is up, running and has an address.
#include "platform/sdk/Notifications.h"
#include "platform/sdk/Reachability.h"
#include "platform/sdk/detail/Sqlite.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sky::sdk {

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    UtcTime fireTime;
    std::optional<std::chrono::seconds> repeatInterval;
};

class NotificationsSandbox final : public Notifications {
public:
    NotificationsSandbox(SandboxContext ctx, std::string path);

    PermissionStatus RequestPermission(std::string_view permission) override;
    void RegisterChannel(const NotificationChannel& channel) override;
    void CancelAllNotifications() override;
    void SendNotification(const Notification& notification, std::string_view channelId, int id) override;

    std::vector<ScheduledNotification> Scheduled() const;
    std::optional<NotificationChannel> Channel(std::string_view id) const;
    PermissionStatus permission() const;
    // "", "cancel" or "send".
    void SetFailure(std::string which);
    const std::string& path() const { return m_path; }

private:
    SandboxContext m_ctx;
    std::string m_path;
    mutable std::mutex m_mutex;
    mutable detail::Database m_db;
    std::string m_fail;
    bool m_allow = true;
    PermissionStatus m_permission = PermissionStatus::NotRequested;
};

class ReachabilitySandbox final : public Reachability {
public:
    explicit ReachabilitySandbox(SandboxContext ctx);
    NetworkReachability Current() const override;

    // nullopt: back to the environment, setting and the machine's state.
    void SetOverride(std::optional<bool> up) { m_override = up; }
    std::optional<bool> override_() const { return m_override; }
    // Where the current answer comes from: "console", "environment", "setting" or "interfaces".
    std::string source() const;
    // The machine's own state, read from its interfaces.
    static NetworkReachability ReadInterfaces();

private:
    std::optional<bool> Configured(std::string* source) const;
    SandboxContext m_ctx;
    std::optional<bool> m_override;
};

}  // namespace sky::sdk
