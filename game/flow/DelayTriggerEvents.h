#pragma once
// Fires Delay_Event a number of game seconds after each TriggerEvent call; calls overlap.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class DelayTriggerEvents : public sky::Component {
public:
    sky::SceneEvent Delay_Event;

    // Fires Delay_Event after Delay seconds of game time.
    void TriggerEvent(float Delay);

    static void Reflect(sky::TypeBuilder<DelayTriggerEvents>& t);

private:
    sky::Routine FireAfter(float delay);
};

}  // namespace skyline
