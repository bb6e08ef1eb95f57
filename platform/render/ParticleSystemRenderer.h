#pragma once
// Draws the particles of the ParticleSystem on the same object as camera-facing quads, tinted
// by this renderer's material colour (its alpha fades the whole effect). Blends by alpha
// unless the material says Additive.
#include "platform/render/Renderer.h"

namespace sky {

class ParticleSystemRenderer : public Renderer {
public:
    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<ParticleSystemRenderer>&) {}
};

}  // namespace sky
