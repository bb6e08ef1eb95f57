#pragma once
// Registers the city's components: CityBuilder (builds the district from its layout),
// CityAnchor (places an object at a named place of the city) and CityRenderer (draws it).
// Register after the render, physics, navigation and packages modules and the player module
// (the builder makes their components). Calling it again is harmless.
namespace sky {
class Registry;
}

namespace skyline {
void RegisterCityModule(sky::Registry& registry);
}  // namespace skyline
