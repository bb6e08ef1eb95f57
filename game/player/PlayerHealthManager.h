#pragma once
// The hero's health. Every source of harm calls PlayerTakeDamage: a hit plays a hurt sound,
// particles and the "Damage" animation and lowers the HUD health bar; at zero the hero dies
// ("Dead", the death camera, the HUD focused) and the running mission fails deadTime seconds
// later. Dodging makes the hero untouchable. A low bar reveals a button that refills the health
// through a rewarded video.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class Animator;
class AudioSource;
class ParticleSystem;
class Slider;
}  // namespace sky

namespace skyline {

class PlayerHealthManager : public sky::Component {
public:
    sky::Ref<sky::AudioSource> SoundSource;
    // One is played at random per hit.
    std::vector<sky::AssetRef<sky::AudioClip>> DamageSound;
    float startingHealth = 100;
    // May fall below zero.
    float currentPlayerHealth = 0;
    // The HUD health bar: its value mirrors currentPlayerHealth, its maximum is the full health
    // a refill restores.
    sky::Ref<sky::Slider> healthSlider;
    // May be empty.
    sky::AssetRef<sky::AudioClip> deathAudio;
    sky::Ref<sky::ParticleSystem> DamageParticles;
    sky::Ref<sky::GameObject> DeathCamera;
    // Seconds of invulnerability per dodge.
    float DodgeTime = 1;
    // Seconds between death and the mission failing (game time).
    float deadTime = 0;
    sky::SceneEvent onDead;
    sky::Ref<sky::GameObject> RegenereateHealthBtn;
    sky::Ref<sky::ParticleSystem> HealParticles;
    sky::Ref<sky::Animator> m_Animator;
    sky::Ref<sky::AudioSource> playerAudio;
    // Set once on death, never cleared.
    bool isDead = false;
    bool m_IsDodging = false;

    // The single damage entry. `DamageSource` (a bullet) may be null (a fist volume).
    void PlayerTakeDamage(float amount, sky::GameObject* DamageSource);
    // A dodge without animation (on-screen control).
    void Dodge();
    // Waits Delay game seconds, then clears m_IsDodging. Run it on this component.
    sky::Routine Dodging(float Delay);
    // Asks the ad facade for a rewarded video that refills the health.
    void RegenerateHealth();
    void IncreaseHealth();
    void Die();

    void Awake() override;
    static void Reflect(sky::TypeBuilder<PlayerHealthManager>& t);

private:
    sky::Routine FailMissionAfterDeath();
    // Scene-event and console form of PlayerTakeDamage (no source).
    void TakeDamage(float amount) { PlayerTakeDamage(amount, nullptr); }
};

}  // namespace skyline
