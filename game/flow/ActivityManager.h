#pragma once
// The mission manager of a gameplay scene: switches on the mission of the stored level,
// reports the level start, completes or fails the running mission and applies the unlock rule
// (only completing the highest unlocked level opens the next one). Creating it restores the
// time scale to 1, undoing the hold a results screen leaves behind.
#include "game/flow/Activity.h"
#include "game/flow/ActivityData.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace skyline {

class ActivityManager : public sky::Component {
public:
    static ActivityManager* Instance();

    // The level table; several rows may share an index (each is switched on, the last wins).
    std::vector<ActivityData> Activites;
    // The running mission; empty until one starts (and when no row matches the level).
    sky::Ref<Activity> CurrentActivity;

    // Start_Activity, then the standard banner.
    void InIt();
    void Start_Activity();
    // Completes the running mission, then the unlock rule; nothing without a mission.
    void CurrentActivityComplete();
    // Fails the running mission; nothing without one.
    void CurrentActivityFailed();
    void UnlockNextLevel();

    void Awake() override;
    static void Reflect(sky::TypeBuilder<ActivityManager>& t);

private:
    static inline sky::SceneSingleton<ActivityManager> instance;
};

}  // namespace skyline
