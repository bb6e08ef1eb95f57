/*
 * Start collects the particle system, its renderer and the renderer's material; PlayParticle then
 * replays the effect and runs one tween on the material's alpha. Until all three are found,
 * PlayParticle does nothing.
 */
#include "game/flow/ParticleSystemScript.h"

#include "platform/tween/Tweens.h"

namespace skyline {

void ParticleSystemScript::Start() {
    particle = GetComponent<sky::ParticleSystem>();
    particleRenderer = GetComponent<sky::ParticleSystemRenderer>();
    if (particleRenderer) particleMaterial = &particleRenderer->material();
}

void ParticleSystemScript::PlayParticle() {
    if (!particle || !particleRenderer || !particleMaterial) return;
    particle->Play();
    // Ends the fade of an earlier play first; otherwise two tweens would write different alphas to
    // the same material.
    m_fade.Kill();
    particleMaterial->SetAlpha(1);
    sky::Ref<sky::ParticleSystemRenderer> owner = particleRenderer;
    sky::Material* material = particleMaterial;
    m_fade = sky::DOTweenTo([] { return 1.0f; },
                            [owner, material](float a) {
                                // The material belongs to the renderer, so the raw pointer is
                                // touched only while the renderer reference still holds.
                                if (owner) material->SetAlpha(a);
                            },
                            0.0f, particle->startLifetime, &world())
                 .SetEase(sky::Ease::InExpo)
                 .SetLink(*particleRenderer);
}

void ParticleSystemScript::Reflect(sky::TypeBuilder<ParticleSystemScript>& t) {
    t.Field("particle", &ParticleSystemScript::particle)
        .Field("particleRenderer", &ParticleSystemScript::particleRenderer)
        .Op("PlayParticle", &ParticleSystemScript::PlayParticle);
}

}  // namespace skyline
