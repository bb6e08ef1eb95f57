/*
 * Connects a scene's environment values to the renderer. Enabling the component puts it in
 * RenderSystem's list and disabling takes it out; BuildFrame then reads the first active entry
 * afresh for each camera, so changed values show in the next frame built.
 */
#include "platform/render/RenderSettings.h"

#include "platform/reflect/Registry.h"
#include "platform/render/RenderSystem.h"

namespace sky {

void RenderSettings::OnEnable() { world().System<RenderSystem>().Add(*this); }
void RenderSettings::OnDisable() { world().System<RenderSystem>().Remove(*this); }

// These members live in RenderEnvironment, so each pointer has that base's member type, not
// RenderSettings'.
void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("ambientLight", &RenderSettings::ambientLight)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogDensity", &RenderSettings::fogDensity)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance)
        .Field("skybox", &RenderSettings::skybox)
        .Field("skyZenithColor", &RenderSettings::skyZenithColor)
        .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .Field("skyGroundColor", &RenderSettings::skyGroundColor)
        .Field("sunSize", &RenderSettings::sunSize);
}

}  // namespace sky
