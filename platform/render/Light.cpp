/*
 * Registers a light with the world's RenderSystem while it is enabled and removes it on disable,
 * so the two calls must stay paired.
 */
#include "platform/render/Light.h"

#include "platform/reflect/Registry.h"
#include "platform/render/RenderSystem.h"

namespace sky {

void Light::OnEnable() { world().System<RenderSystem>().Add(*this); }
void Light::OnDisable() { world().System<RenderSystem>().Remove(*this); }

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
}

}  // namespace sky
