#pragma once
// A level-editing tool for gunmen: CreateNewWaypoint adds a patrol marker (a small yellow
// trigger sphere named "waypoint" with WaypointIdentifier) under an enemy's container at a
// random spot within 5 m. Call it from the control console on a WaypointCreator anywhere in the
// scene, with the container's path as the argument, then move the marker where it belongs.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class WaypointCreator : public sky::Component {
public:
    // The marker made under `go` (nullptr when `go` is null).
    sky::GameObject* CreateNewWaypoint(sky::GameObject* go);
    static void Reflect(sky::TypeBuilder<WaypointCreator>& t);

private:
    void OpCreate(sky::GameObject* go) { CreateNewWaypoint(go); }
};

}  // namespace skyline
