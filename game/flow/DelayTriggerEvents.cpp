/*
 * Gives each TriggerEvent call its own routine, so a later call does not replace an earlier one:
 * delays of 2 and 1 requested together fire after 1 and 2 seconds.
 */
#include "game/flow/DelayTriggerEvents.h"

#include "platform/core/World.h"

namespace skyline {

void DelayTriggerEvents::TriggerEvent(float Delay) { StartRoutine(FireAfter(Delay)); }

sky::Routine DelayTriggerEvents::FireAfter(float delay) {
    co_await sky::WaitForSeconds{delay};
    Delay_Event.Invoke();
}

void DelayTriggerEvents::Reflect(sky::TypeBuilder<DelayTriggerEvents>& t) {
    t.Field("Delay_Event", &DelayTriggerEvents::Delay_Event).Op("TriggerEvent", &DelayTriggerEvents::TriggerEvent);
}

}  // namespace skyline
