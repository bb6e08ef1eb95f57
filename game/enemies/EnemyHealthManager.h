#pragma once
// Health of a perception-driven enemy: hits lower it, flash a red overlay and may show a bar; at
// zero the enemy is marked dead and its death sound plays. It keeps health and feedback only:
// stopping and removing the enemy is EnemyAI's job. Each enemy has its own health.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

namespace sky {
class Animator;
class AudioSource;
class Image;
class Slider;
}  // namespace sky

namespace skyline {

class EnemyHealthManager : public sky::Component {
public:
    // Health given when the component is created.
    float startingHealth = 100;
    // The startingHealth taken at creation; ResetHealth restores it.
    float startingH = 100;
    // This enemy's health; may go below zero.
    float currentEnemyHealth = 100;
    // Mirror of currentEnemyHealth, refreshed every frame.
    float currentHealth = 100;
    // Optional: shows the health after each hit.
    sky::Ref<sky::Slider> healthSlider;
    // Optional: the flash overlay.
    sky::Ref<sky::Image> damageImage;
    // Optional.
    sky::AssetRef<sky::AudioClip> deathAudio;
    // Per second, as a blend factor towards transparent.
    float flashSpeed = 5;
    sky::Color flashColour{1, 0, 0, 0.1f};
    // Found on the same object at creation.
    sky::Ref<sky::Animator> anim;
    sky::Ref<sky::AudioSource> playerAudio;
    bool isDead = false;
    // A hit arrived since the last frame.
    bool damaged = false;

    void TakeDamage(float amount);
    // Marks this enemy dead and plays the death sound; runs once, from TakeDamage.
    void Die();
    // Health back to startingH.
    void ResetHealth();

    void Awake() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<EnemyHealthManager>& t);
};

}  // namespace skyline
