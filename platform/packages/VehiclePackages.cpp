/*
 * Ties each component type of these packages to the text name it is registered under; a new
 * component here needs its own line.
 */
#include "platform/packages/VehiclePackages.h"

#include "platform/packages/HudNavigation.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/packages/VehicleController.h"
#include "platform/reflect/Registry.h"

namespace sky {

void RegisterVehiclePackages(Registry& registry) {
    registry.Register<VehicleController>("VehicleController");
    registry.Register<VehicleCamera>("VehicleCamera");
    registry.Register<TrafficLane>("TrafficLane");
    registry.Register<TrafficCar>("TrafficCar");
    registry.Register<TrafficSystem>("TrafficSystem");
    registry.Register<HudNavigationElement>("HudNavigationElement");
    registry.Register<HudNavigationKeepClear>("HudNavigationKeepClear");
    // The one entry that also names Graphic as a second type; the others pass only themselves.
    registry.Register<HudNavigationSystem, Graphic>("HudNavigationSystem");
}

}  // namespace sky
