/*
 * PlayerTakeDamage lowers currentPlayerHealth, copies it to the bar and calls Die at zero or
 * below; Die starts the delayed mission failure. Dodge and Die set the two flags that make later
 * hits return early. A refill runs from RegenerateHealth through the ad callback to
 * IncreaseHealth. Many references are optional and tested before use, but SoundSource, when there
 * are hurt sounds, and the slider in IncreaseHealth are required.
 */
#include "game/player/PlayerHealthManager.h"

#include "game/flow/ActivityManager.h"
#include "game/flow/Toast.h"
#include "game/flow/UiManager.h"
#include "monetisation/facade/AddsCalling.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/packages/DamageIndicator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Slider.h"

namespace skyline {

using namespace sky;

namespace {
// A bar at or below this before a hit offers the refill.
constexpr float kLowHealthBar = 20.0f;
}  // namespace

void PlayerHealthManager::Awake() {
    if (GameObject* b = RegenereateHealthBtn.Get()) b->SetActive(false);
    m_Animator.Reset(GetComponent<Animator>());
    playerAudio.Reset(GetComponent<AudioSource>());
    // The hero starts from startingHealth, while a refill uses the bar's maxValue; the two are set
    // independently.
    currentPlayerHealth = startingHealth;
    if (Slider* bar = healthSlider.Get()) bar->SetValue(currentPlayerHealth);
}

void PlayerHealthManager::PlayerTakeDamage(float amount, GameObject* DamageSource) {
    // Reads the bar before this hit is subtracted, and before the dodge and death test, so a
    // dodged hit can reveal the button too. From 100 with hits of 10, the eighth leaves 20 and the
    // ninth shows the button.
    if (Slider* bar = healthSlider.Get(); bar && bar->value() <= kLowHealthBar)
        if (GameObject* b = RegenereateHealthBtn.Get()) b->SetActive(true);
    // From here on a dodging or dead hero gets no sound, indicator, particles or health loss.
    if (m_IsDodging || isDead) return;
    if (DamageSource) DamageIndicator::Register(world(), DamageSource->transform());
    if (!DamageSound.empty()) {
        const auto& clip = DamageSound[static_cast<size_t>(world().random.Range(0, static_cast<int>(DamageSound.size())))];
        SoundSource->PlayOneShot(clip);
    }
    currentPlayerHealth -= amount;
    if (ParticleSystem* p = DamageParticles.Get()) p->Play();
    // Rapid hits do not restart a hurt animation that is still playing, though each one still
    // costs health.
    if (Animator* a = m_Animator.Get(); a && !a->GetCurrentAnimatorStateInfo(0).IsTag("Damage"))
        a->CrossFadeInFixedTime("Damage", 0, 0);
    if (Slider* bar = healthSlider.Get()) bar->SetValue(currentPlayerHealth);
    if (deathAudio)
        if (AudioSource* s = playerAudio.Get()) s->Play();
    if (currentPlayerHealth <= 0 && !isDead) Die();
}

void PlayerHealthManager::Die() {
    // Set before anything else, so damage dealt from an onDead listener or during the wait is
    // ignored and cannot start a second death.
    isDead = true;
    if (Animator* a = m_Animator.Get()) a->CrossFadeInFixedTime("Dead", 0.1f, 0);
    if (GameObject* cam = DeathCamera.Get()) cam->SetActive(true);
    if (UiManager* ui = UiManager::Instance()) ui->Focus(true);
    if (deathAudio)
        if (AudioSource* s = playerAudio.Get()) {
            // Play takes no clip, so the death clip must be installed first.
            s->SetClip(deathAudio.asset);
            s->Play();
        }
    onDead.Invoke();
    StartRoutine(FailMissionAfterDeath());
}

Routine PlayerHealthManager::FailMissionAfterDeath() {
    // The mission is looked up after the wait, so the one current at that moment fails; with no
    // manager or no mission nothing happens.
    co_await WaitForSeconds{deadTime};
    if (ActivityManager* missions = ActivityManager::Instance())
        if (Activity* current = missions->CurrentActivity.Get()) current->LevelFailed();
}

void PlayerHealthManager::Dodge() {
    m_IsDodging = true;
    StartRoutine(Dodging(DodgeTime));
}

// Only clears the flag: the caller must set m_IsDodging first, as Dodge does. Delay is taken by
// value because the coroutine outlives the call that started it.
Routine PlayerHealthManager::Dodging(float Delay) {
    co_await WaitForSeconds{Delay};
    m_IsDodging = false;
}

void PlayerHealthManager::RegenerateHealth() {
    vantora::AddsCalling* ads = vantora::AddsCalling::Instance();
    if (!ads) return;
    // The callbacks may run after this component is destroyed, so they hold a Ref and test it
    // instead of capturing this. The first grants the refill; the second only shows a message and
    // leaves the health alone.
    Ref<PlayerHealthManager> self(this);
    ads->ShowRewardedVideoAd(
        [self] {
            if (PlayerHealthManager* h = self.Get()) h->IncreaseHealth();
        },
        [self] {
            if (PlayerHealthManager* h = self.Get()) Toast::Show(h->world(), Toast::kNoVideo);
        });
}

void PlayerHealthManager::IncreaseHealth() {
    Slider& bar = *healthSlider;
    // Bar and health both take the same maximum, which keeps them in step, and the button is
    // hidden until another hit finds the bar low.
    bar.SetValue(bar.maxValue);
    currentPlayerHealth = bar.maxValue;
    if (ParticleSystem* p = HealParticles.Get()) p->Play();
    if (GameObject* b = RegenereateHealthBtn.Get()) b->SetActive(false);
}

// The name "PlayerTakeDamage" is bound to the private one-argument TakeDamage, so calls made by
// that name pass an amount only and register no damage source.
void PlayerHealthManager::Reflect(TypeBuilder<PlayerHealthManager>& t) {
    t.Field("SoundSource", &PlayerHealthManager::SoundSource)
        .Field("DamageSound", &PlayerHealthManager::DamageSound)
        .Field("startingHealth", &PlayerHealthManager::startingHealth)
        .Field("currentPlayerHealth", &PlayerHealthManager::currentPlayerHealth)
        .Field("healthSlider", &PlayerHealthManager::healthSlider)
        .Field("deathAudio", &PlayerHealthManager::deathAudio)
        .Field("DamageParticles", &PlayerHealthManager::DamageParticles)
        .Field("DeathCamera", &PlayerHealthManager::DeathCamera)
        .Field("DodgeTime", &PlayerHealthManager::DodgeTime)
        .Field("deadTime", &PlayerHealthManager::deadTime)
        .Field("onDead", &PlayerHealthManager::onDead)
        .Field("RegenereateHealthBtn", &PlayerHealthManager::RegenereateHealthBtn)
        .Field("HealParticles", &PlayerHealthManager::HealParticles)
        .Field("m_Animator", &PlayerHealthManager::m_Animator)
        .Field("playerAudio", &PlayerHealthManager::playerAudio)
        .Field("isDead", &PlayerHealthManager::isDead)
        .Field("m_IsDodging", &PlayerHealthManager::m_IsDodging)
        .Op("PlayerTakeDamage", &PlayerHealthManager::TakeDamage)
        .Op("Dodge", &PlayerHealthManager::Dodge)
        .Op("RegenerateHealth", &PlayerHealthManager::RegenerateHealth)
        .Op("IncreaseHealth", &PlayerHealthManager::IncreaseHealth)
        .Op("Die", &PlayerHealthManager::Die);
}

}  // namespace skyline
