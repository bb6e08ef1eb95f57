/*
 * Keeps an enemy's health and turns each hit into sound, bar and overlay feedback. TakeDamage does
 * the arithmetic at once and raises the damaged flag; the next Update consumes that flag to colour
 * the overlay, then fades it on the frames after. Die is reached from TakeDamage when health runs
 * out, and isDead stops it from running again.
 */
#include "game/enemies/EnemyHealthManager.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include <algorithm>

namespace skyline {

using namespace sky;

void EnemyHealthManager::Awake() {
    anim.Reset(GetComponent<Animator>());
    playerAudio.Reset(GetComponent<AudioSource>());
    // Overwrites all three with startingHealth, so a later change to startingHealth does not alter
    // what ResetHealth restores.
    startingH = currentEnemyHealth = currentHealth = startingHealth;
}

void EnemyHealthManager::TakeDamage(float amount) {
    damaged = true;
    currentEnemyHealth -= amount;
    if (healthSlider) healthSlider->SetValue(currentEnemyHealth);
    // The hurt sound is whatever the source holds: silence at first, the death clip once dead.
    if (deathAudio && playerAudio) playerAudio->Play();
    // Health is not clamped, so isDead is what limits this to one call: from 100, hits of 60 leave
    // 40, then -20 (Die runs), then -80 (it does not).
    if (currentEnemyHealth <= 0 && !isDead) Die();
}

void EnemyHealthManager::Die() {
    isDead = true;
    if (deathAudio && playerAudio) {
        // The clip stays swapped, so later hits replay it from TakeDamage.
        playerAudio->clip = deathAudio;
        playerAudio->Play();
    }
}

void EnemyHealthManager::ResetHealth() { currentEnemyHealth = startingH; }

void EnemyHealthManager::Update() {
    if (damageImage) {
        if (damaged) {
            damageImage->color = flashColour;
        } else {
            // The clamp stops a long frame from overshooting past transparent. At flashSpeed 5, a
            // 0.02 s frame gives t = 0.1 and keeps 90% of the colour; from 0.2 s up, t is 1 and
            // the flash is gone.
            const float t = std::clamp(flashSpeed * world().time.deltaTime, 0.0f, 1.0f);
            Color& c = damageImage->color;
            c = Color{Mathf::Lerp(c.r, 0, t), Mathf::Lerp(c.g, 0, t), Mathf::Lerp(c.b, 0, t), Mathf::Lerp(c.a, 0, t)};
        }
    }
    // Cleared only after the overlay has read it; several hits between two updates share one
    // flash.
    damaged = false;
    currentHealth = currentEnemyHealth;
}

void EnemyHealthManager::Reflect(TypeBuilder<EnemyHealthManager>& t) {
    t.Field("startingHealth", &EnemyHealthManager::startingHealth)
        .Field("startingH", &EnemyHealthManager::startingH)
        .Field("currentEnemyHealth", &EnemyHealthManager::currentEnemyHealth)
        .Field("currentHealth", &EnemyHealthManager::currentHealth)
        .Field("healthSlider", &EnemyHealthManager::healthSlider)
        .Field("damageImage", &EnemyHealthManager::damageImage)
        .Field("deathAudio", &EnemyHealthManager::deathAudio)
        .Field("flashSpeed", &EnemyHealthManager::flashSpeed)
        .Field("flashColour", &EnemyHealthManager::flashColour)
        .Field("anim", &EnemyHealthManager::anim)
        .Field("playerAudio", &EnemyHealthManager::playerAudio)
        .Field("isDead", &EnemyHealthManager::isDead)
        .Field("damaged", &EnemyHealthManager::damaged)
        .Op("TakeDamage", &EnemyHealthManager::TakeDamage)
        .Op("Die", &EnemyHealthManager::Die)
        .Op("ResetHealth", &EnemyHealthManager::ResetHealth);
}

}  // namespace skyline
