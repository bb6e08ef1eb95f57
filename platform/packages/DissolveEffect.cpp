/*
 * Brackets a panel's drawing with a dissolve pass: BeginEffect opens it with parameters clamped to
 * usable ranges, and EndEffect closes it only when m_active says one was opened.
 */
#include "platform/packages/DissolveEffect.h"

#include "platform/reflect/Registry.h"
#include "platform/ui/UiDrawContext.h"

namespace sky {

void DissolveEffect::BeginEffect(UiDrawContext& ctx) {
    // A whole panel needs no shader change at all.
    m_active = effectFactor > 0;
    if (!m_active) return;
    DissolveParams p;
    p.factor = Mathf::Clamp01(effectFactor);
    p.edgeWidth = Mathf::Clamp01(edgeWidth);
    p.softness = Mathf::Clamp01(softness);
    p.edgeColor = edgeColor;
    // At least one pixel per noise cell, so zero or a negative scale is never passed on.
    p.noiseScale = std::max(1.0f, noiseScale);
    ctx.BeginDissolve(p);
}

void DissolveEffect::EndEffect(UiDrawContext& ctx) {
    // Tests the flag, not effectFactor, so a factor changed in between can't unpair the two calls.
    if (m_active) ctx.EndDissolve();
    m_active = false;
}

void DissolveEffect::Reflect(TypeBuilder<DissolveEffect>& t) {
    t.Field("effectFactor", &DissolveEffect::effectFactor)
        .Field("edgeWidth", &DissolveEffect::edgeWidth)
        .Field("softness", &DissolveEffect::softness)
        .Field("edgeColor", &DissolveEffect::edgeColor)
        .Field("noiseScale", &DissolveEffect::noiseScale)
        .Op("SetEffectFactor", &DissolveEffect::SetEffectFactor);
}

}  // namespace sky
