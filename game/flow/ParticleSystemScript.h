#pragma once
// A one-shot particle effect whose own material fades from opaque to clear over the
// particles' lifetime (exponential ease-in, game time). Bound to scene events.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/tween/Tween.h"

namespace skyline {

class ParticleSystemScript : public sky::Component {
public:
    // Found on the same object at start.
    sky::Ref<sky::ParticleSystem> particle;
    sky::Ref<sky::ParticleSystemRenderer> particleRenderer;
    // The renderer's own material copy (valid while the renderer lives); null before start.
    sky::Material* particleMaterial = nullptr;

    // Plays once: alpha 1 at once, then to 0 over the start lifetime.
    void PlayParticle();

    void Start() override;
    static void Reflect(sky::TypeBuilder<ParticleSystemScript>& t);

private:
    sky::Tween m_fade;
};

}  // namespace skyline
