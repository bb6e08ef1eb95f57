/*
 * Simulates a cone-shaped particle emitter on the CPU. Play resets the cycle clock, the emission
 * debt and the burst flags; Update then hands each frame's delta time to Simulate, which moves the
 * living particles, removes the expired ones and calls Spawn for new ones. Emit goes through the
 * same Spawn, so particles requested by code obey the same cap. Stop ends emission only: Simulate
 * still runs and carries the remaining particles to the end of their lives.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/QualitySettings.h"

namespace sky {

void ParticleBurst::Reflect(RecordBuilder<ParticleBurst>& r) {
    r.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleSystem::Awake() {
    if (!GetComponent<ParticleSystemRenderer>()) gameObject().AddComponent<ParticleSystemRenderer>();
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    m_playing = true;
    m_emitting = true;
    m_time = 0;
    m_emitDebt = 0;
    m_burstFired.assign(bursts.size(), false);
}

void ParticleSystem::Stop() {
    m_playing = false;
    m_emitting = false;
}

void ParticleSystem::StopAndClear() {
    Stop();
    m_particles.clear();
}

void ParticleSystem::Emit(int count) { Spawn(std::max(0, count)); }

void ParticleSystem::Spawn(int count) {
    Random& rng = world().random;
    const Transform& t = transform();
    Vector3 origin = t.position();
    Quaternion rot = t.rotation();
    float angle = std::clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    // The cap is tested before each particle, and what exceeds it is dropped, not queued: with 990
    // alive and maxParticles at 1000, a request for 25 adds 10. A negative cap counts as 0.
    for (int k = 0; k < count && static_cast<int>(m_particles.size()) < std::max(0, maxParticles); ++k) {
        // Uniform over the cone's cap: cos(theta) uniform in [cos(angle), 1].
        float cosT = Mathf::LerpUnclamped(1.0f, std::cos(angle), rng.value());
        // Rounding could take the difference slightly below zero, and the square root would then
        // be NaN.
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = rng.Range(0.0f, 2 * Mathf::PI);
        Vector3 local(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
        Vector2 disc = rng.insideUnitCircle() * std::max(0.0f, shapeRadius);
        Particle p;
        p.position = origin + rot * Vector3(disc.x, disc.y, 0);
        p.velocity = rot * local * startSpeed;
        // The floor keeps age / lifetime, which the renderer divides to fade a particle, from
        // dividing by zero.
        p.lifetime = std::max(0.001f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living first, so particles born this step start at their origin.
    Vector3 g(0, -9.81f * gravityModifier, 0);
    for (auto& p : m_particles) {
        p.age += dt;
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest with gravityModifier 1 and dt 0.1, the velocity becomes -0.981 and the particle
        // drops 0.0981.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (m_emitting) {
        float density = 1;
        if (auto* q = world().FindSystem<QualitySettings>()) density = q->current().particleDensity;
        float cycle = std::max(0.001f, duration);
        float remaining = dt;
        // The bursts list can change size after Play. The flags must match it before the loop
        // below indexes them; resizing marks every burst as unfired.
        if (m_burstFired.size() != bursts.size()) m_burstFired.assign(bursts.size(), false);
        while (true) {
            // A step is cut at the end of the cycle so that one dt can span several cycles. With a
            // cycle of 5, m_time at 4.9 and dt 0.3, the first pass takes 0.1 and the next takes
            // 0.2 of the new cycle.
            float step = std::min(remaining, cycle - m_time);
            m_time += step;
            remaining -= step;
            m_emitDebt += std::max(0.0f, emissionRate) * density * step;
            // Only whole particles spawn and the fraction carries over. At rate 10, density 1 and
            // steps of 0.016 the debt grows by 0.16, so the seventh step reaches 1.12, spawns one
            // and keeps 0.12.
            int n = static_cast<int>(m_emitDebt);
            m_emitDebt -= static_cast<float>(n);
            Spawn(n);
            for (size_t b = 0; b < bursts.size(); ++b)
                if (!m_burstFired[b] && bursts[b].time <= m_time) {
                    m_burstFired[b] = true;
                    // Halves round away from zero: a count of 5 at density 0.5 gives 2.5 and
                    // spawns 3.
                    Spawn(static_cast<int>(std::lround(bursts[b].count * density)));
                }
            if (m_time < cycle) break;
            if (!loop) {
                m_emitting = false;
                break;
            }
            m_time = 0;
            m_burstFired.assign(bursts.size(), false);
            // When the step ends exactly on the cycle's end, bursts at time 0 of the new cycle
            // wait for the next call.
            if (remaining <= 0) break;
        }
    }
    if (m_playing && !m_emitting && !loop && m_particles.empty()) m_playing = false;
}

void ParticleSystem::Update() { Simulate(world().time.deltaTime); }

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("fadeOut", &ParticleSystem::fadeOut)
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Clear", &ParticleSystem::Clear)
        .Op("StopAndClear", &ParticleSystem::StopAndClear)
        .Op("Emit", &ParticleSystem::Emit);
}

}  // namespace sky
