#pragma once
// Registers the vehicle, traffic and HUD-marker packages (VehicleController, VehicleCamera,
// TrafficSystem, TrafficLane, TrafficCar, HudNavigationSystem, HudNavigationElement).
// Safe to call twice.
namespace sky {
class Registry;
void RegisterVehiclePackages(Registry& registry);
}  // namespace sky
