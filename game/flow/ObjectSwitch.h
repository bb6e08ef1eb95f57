#pragma once
// Switches mission objects on and off from scene events, so a mission can unfold in stages: a
// later goal is in the scene from the start but stays switched off until an earlier one is
// reached (a trigger's Enter_Event, a delayed event or the end of a fight switches it on).
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class ObjectSwitch : public sky::Component {
public:
    // Switches Target's object on (it wakes and enables as a loaded object would); nothing
    // when Target is empty.
    void SwitchOn(sky::Transform* Target);
    // Switches Target's object off; its trigger volumes end their contacts without exit events.
    void SwitchOff(sky::Transform* Target);

    static void Reflect(sky::TypeBuilder<ObjectSwitch>& t);
};

}  // namespace skyline
