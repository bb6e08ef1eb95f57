/*
 * Sets up a repeating local notification when the component starts. It asks for permission,
 * registers the channel, clears earlier notifications and then schedules the new one on that
 * channel. The last three steps each catch their own exceptions, so a failure is logged and the
 * next step still runs.
 */
#include "monetisation/prompts/DailyNotification.h"

#include "platform/core/World.h"
#include "platform/sdk/Services.h"

namespace vantora {

void DailyNotification::Start() {
    if (isOnceDone) return;
    sky::sdk::Services& services = sky::sdk::Services::Of(world());
    auto notifications = services.notifications();
    sky::Console& console = world().console();
    notifications->RequestPermission("android.permission.POST_NOTIFICATIONS");
    sky::sdk::NotificationChannel channel;
    channel.id = channelID;
    channel.name = channelName;
    channel.description = "Generic notifications";
    channel.importance = 3;
    try {
        notifications->RegisterChannel(channel);
    } catch (const std::exception& e) {
        console.Log(std::string("Notification: Exception in Scheduling...") + e.what());
    }
    try {
        // Must come before the send below, or it would cancel the new notification too. It clears
        // all notifications, not just NotificationID.
        notifications->CancelAllNotifications();
        console.Log("Notification: Daily Notification Canceled.");
    } catch (const std::exception& e) {
        console.Log(std::string("Notification: Exception in Scheduling...") + e.what());
    }
    try {
        sky::sdk::Notification n;
        n.title = services.productName;
        n.text = MessageText;
        // With Hours = 24, a start at 10:00 fires first at 10:00 the next day, then every 24
        // hours.
        n.fireTime = services.clock()->Now() + std::chrono::hours(Hours);
        n.repeatInterval = std::chrono::hours(Hours);
        notifications->SendNotification(n, channelID, NotificationID);
        console.Log("Notification: Scheduled Success.");
    } catch (const std::exception& e) {
        console.Log(std::string("Notification: Exception in Creating...") + e.what());
    }
    // Set even after a caught failure, so the flag means attempted, not scheduled.
    isOnceDone = true;
}

void DailyNotification::Reflect(sky::TypeBuilder<DailyNotification>& t) {
    t.Field("channelID", &DailyNotification::channelID)
        .Field("channelName", &DailyNotification::channelName)
        .Field("NotificationID", &DailyNotification::NotificationID)
        .Field("Hours", &DailyNotification::Hours)
        .Field("MessageText", &DailyNotification::MessageText);
}

}  // namespace vantora
