/*
 * Events hand over a Transform, and each operation reaches through it to the owning object and
 * sets the active state outright instead of toggling it, so a repeated event asks for the same
 * state.
 */
#include "game/flow/ObjectSwitch.h"

#include "platform/core/Transform.h"

namespace skyline {

void ObjectSwitch::SwitchOn(sky::Transform* Target) {
    if (Target) Target->gameObject().SetActive(true);
}

void ObjectSwitch::SwitchOff(sky::Transform* Target) {
    if (Target) Target->gameObject().SetActive(false);
}

void ObjectSwitch::Reflect(sky::TypeBuilder<ObjectSwitch>& t) {
    t.Op("SwitchOn", &ObjectSwitch::SwitchOn).Op("SwitchOff", &ObjectSwitch::SwitchOff);
}

}  // namespace skyline
