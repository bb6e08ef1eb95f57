#pragma once
// On a parked car's action point: getting in fades the screen, hides the parked model, switches
// to the car rig and places the drivable car 1 unit above the parked car's spot with its
// rotation; the action point is then destroyed (used once).
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class SwitchToCar : public sky::Component {
public:
    // The parked car model; the drivable car takes its place.
    sky::Ref<sky::Transform> TargetPosition;

    void SwitchPlayer();
    sky::Routine Switch();

    static void Reflect(sky::TypeBuilder<SwitchToCar>& t);
};

}  // namespace skyline
