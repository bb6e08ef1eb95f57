#pragma once
// Dissolves a UI panel and everything under it: at effectFactor 0 the panel is whole, at 1 it
// is gone; in between it breaks up in a noise pattern behind a glowing edge (drawn by a shader
// in the window; headless the factor is kept). Animations and code drive effectFactor.
#include "platform/core/Math.h"
#include "platform/ui/UiEffect.h"

namespace sky {

template <class T> class TypeBuilder;

class DissolveEffect : public UiEffect {
public:
    // 0..1 (clamped when drawn).
    float effectFactor = 0;
    // Width of the glowing edge as a fraction of the noise range (0..1).
    float edgeWidth = 0.08f;
    float softness = 0.5f;
    Color edgeColor{1, 0.6f, 0.15f, 1};
    // Screen pixels per noise cell.
    float noiseScale = 28;

    void SetEffectFactor(float f) { effectFactor = f; }

    void BeginEffect(UiDrawContext& ctx) override;
    void EndEffect(UiDrawContext& ctx) override;
    static void Reflect(TypeBuilder<DissolveEffect>& t);

private:
    bool m_active = false;
};

}  // namespace sky
