/*
 * Binds each city component class to the string name it is registered under.
 */
#include "game/city/CityModule.h"

#include "game/city/CityAnchor.h"
#include "game/city/CityBuilder.h"
#include "game/city/CityRenderer.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Renderer.h"

namespace skyline {

void RegisterCityModule(sky::Registry& registry) {
    registry.Register<CityBuilder>("CityBuilder");
    registry.Register<CityAnchor>("CityAnchor");
    // The second type argument names the base class, so this entry is tied to sky::Renderer.
    registry.Register<CityRenderer, sky::Renderer>("CityRenderer");
}

}  // namespace skyline
