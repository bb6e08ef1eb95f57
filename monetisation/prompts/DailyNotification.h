#pragma once
// The repeating local notification: at the first start in a run it cancels every scheduled
// notification and schedules one `Hours` hours from now, repeating every `Hours` hours, so it
// only reaches players who have been away that long.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace vantora {

class DailyNotification : public sky::Component {
public:
    // Scheduling has been done in this run of the application.
    static inline bool isOnceDone = false;

    std::string channelID = "DailyNotification";
    std::string channelName = "DailyNotificationCH";
    int NotificationID = 1234;
    // Delay and repeat interval, hours.
    int Hours = 24;
    std::string MessageText;

    void Start() override;
    static void Reflect(sky::TypeBuilder<DailyNotification>& t);
};

}  // namespace vantora
