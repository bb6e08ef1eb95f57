#pragma once
// A particle emitter: particles leave the object's position in a cone around its forward axis,
// fly with gravity and die after their lifetime. Simulated in game time during Update; drawn
// by the ParticleSystemRenderer on the same object (added automatically when missing) as
// camera-facing billboards. Randomness comes from the world's seeded source.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace sky {

template <class T> class TypeBuilder;
template <class S> class RecordBuilder;

struct ParticleBurst {
    // Seconds after the start of each cycle.
    float time = 0;
    int count = 10;
    static void Reflect(RecordBuilder<ParticleBurst>& r);
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

class ParticleSystem : public Component {
public:
    // Seconds of one emission cycle.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    // Seconds each particle lives (one constant value).
    float startLifetime = 5;
    // World units per second along the emission direction.
    float startSpeed = 5;
    // Diameter in world units.
    float startSize = 1;
    Color startColor = Color::White();
    // Multiplies the world gravity of 9.81 m/s^2 downwards.
    float gravityModifier = 0;
    // Particles per second while playing, before the quality preset's density.
    float emissionRate = 10;
    std::vector<ParticleBurst> bursts;
    // Half-angle of the emission cone in degrees; 0 emits straight along forward.
    float shapeAngle = 25;
    // Radius of the disc the particles start on, world units.
    float shapeRadius = 0;
    int maxParticles = 1000;
    // Particles fade to transparent over their life when set.
    bool fadeOut = true;

    // Starts (or restarts) a cycle; bursts of the cycle fire again.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Stops and removes every live particle.
    void StopAndClear();
    void Clear() { m_particles.clear(); }
    // Emits `count` particles at once, playing or not.
    void Emit(int count);

    // True from Play until Stop, or for a non-looping system until its cycle ended and its
    // last particle died.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_emitting; }
    bool isStopped() const { return !m_playing && m_particles.empty(); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Seconds into the current cycle.
    float time() const { return m_time; }
    const std::vector<Particle>& particles() const { return m_particles; }

    // Advances the simulation by dt game seconds (Update calls it with deltaTime).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    void Spawn(int count);
    std::vector<Particle> m_particles;
    float m_time = 0;
    float m_emitDebt = 0;
    std::vector<bool> m_burstFired;
    bool m_playing = false;
    bool m_emitting = false;
};

}  // namespace sky
