/*
 * Attack picks a blow and starts its animation, HitEvent arms the fist volume for it at the
 * impact, and ExitAttack schedules EndCombo, which rewinds the list. They share CurrentCombo and
 * m_ComboCounter. The counter advances at the impact, not at the press, so a second press accepted
 * before the impact starts the same blow again.
 */
#include "game/player/CombatSystem.h"

#include "game/player/HitCollider.h"
#include "game/player/MeleeTarget.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace skyline {

using namespace sky;

namespace {
constexpr float kMinPressInterval = 0.5f;
constexpr float kLockOutAfterReset = 0.5f;
constexpr float kResetDelay = 1.0f;
constexpr float kPlayedOut = 0.95f;
constexpr float kFacingRadius = 10.0f;
}  // namespace

void CombatSystem::Start() { m_Animator.Reset(GetComponent<Animator>()); }

void CombatSystem::Attack(int ComboIndex) {
    // Comes ahead of the checks, so a press that is then dropped still turns the hero.
    SetLookAt();
    CurrentCombo = ComboIndex;
    const float now = static_cast<float>(world().time.time);
    if (now - m_LastComboEnd <= kLockOutAfterReset) return;
    if (CurrentCombo < 0 || CurrentCombo >= static_cast<int>(Combo.size())) return;
    const auto& blows = Combo[static_cast<size_t>(CurrentCombo)].Combo;
    const int count = static_cast<int>(blows.size());
    // After the last impact the counter equals count, which passes here and wraps to 0 below. With
    // three blows, 3 restarts the list, while 4, reached through an extra impact event, is refused
    // until EndCombo.
    if (m_ComboCounter > count) return;
    // Comes before the interval test, so a press dropped as too early also calls off a pending
    // reset; ExitAttack schedules a new one once its conditions hold.
    CancelInvoke("EndCombo");
    if (now - m_LastClickedTime <= kMinPressInterval) return;
    if (m_ComboCounter >= count) m_ComboCounter = 0;
    // An empty list gets this far with counter 0, and indexing it below would be out of range.
    if (count == 0) return;
    // Inside this class plain Attack means the method, hence the qualified type name.
    const skyline::Attack* blow = blows[static_cast<size_t>(m_ComboCounter)].get();
    if (!blow) return;
    // The override has to be in place before the crossfade so that the "Attack" state starts with
    // this blow's clips.
    m_Animator->SetRuntimeAnimatorController(blow->PlayerAnimatorOV.asset);
    m_HitCollider->m_Damage = blow->m_Damage;
    m_Animator->CrossFadeInFixedTime("Attack", 0, 0);
    m_LastClickedTime = now;
}

void CombatSystem::SetLookAt() {
    // The nearest living enemy, not the first collider the query lists: the list is in creation
    // order, which would turn the hero towards a far enemy behind it while a near one punches.
    const Vector3 here = transform().position();
    const Collider* best = nullptr;
    float bestDistance = 0;
    for (const Collider* c : world().System<PhysicsWorld>().OverlapSphere(here, kFacingRadius, m_EnemyMask)) {
        const MeleeTarget* enemy = FindMeleeTarget(c->gameObject());
        if (!enemy || enemy->IsDeadTarget()) continue;
        const float d = Vec::Distance(here, c->transform().position());
        // The strict comparison keeps the first one listed when two enemies are equally far.
        if (!best || d < bestDistance) best = c, bestDistance = d;
    }
    if (!best) return;
    transform().LookAt(best->transform().position());
    // LookAt also pitches the hero towards a target at another height; keeping only the yaw leaves
    // him upright.
    Vector3 e = transform().eulerAngles();
    transform().SetEulerAngles({0, e.y, 0});
}

void CombatSystem::HitEvent() {
    if (CurrentCombo < 0 || CurrentCombo >= static_cast<int>(Combo.size())) return;
    const auto& blows = Combo[static_cast<size_t>(CurrentCombo)].Combo;
    // A clip with more impact events than the list has blows arms nothing more; the counter
    // still advances so that, as designed, attacks stay blocked until the combo resets.
    if (m_ComboCounter >= 0 && m_ComboCounter < static_cast<int>(blows.size())) {
        if (const skyline::Attack* blow = blows[static_cast<size_t>(m_ComboCounter)].get())
            m_HitCollider->EnableTrigger(blow->EnemyAnimatorOV);
    }
    if (!AttackSounds.empty()) {
        const int pick = world().random.Range(0, static_cast<int>(AttackSounds.size()));
        SoundSource->PlayOneShot(AttackSounds[static_cast<size_t>(pick)]);
    }
    OnAttack.Invoke();
    m_ComboCounter += 1;
}

void CombatSystem::ExitAttack() {
    const AnimatorStateInfo state = m_Animator->GetCurrentAnimatorStateInfo(0);
    // At normal speed a 1.2 s clip qualifies after 1.14 s, so the reset comes about 2.14 s after
    // the blow began, unless an accepted press cancels it.
    if (state.normalizedTime > kPlayedOut && state.IsTag("Attack")) Invoke("EndCombo", kResetDelay);
}

void CombatSystem::EndCombo() {
    m_ComboCounter = 0;
    m_LastComboEnd = static_cast<float>(world().time.time);
}

void CombatSystem::Reflect(TypeBuilder<CombatSystem>& t) {
    t.Field("m_HitCollider", &CombatSystem::m_HitCollider)
        .Field("SoundSource", &CombatSystem::SoundSource)
        .Field("AttackSounds", &CombatSystem::AttackSounds)
        .Field("Combo", &CombatSystem::Combo)
        .Field("m_LastClickedTime", &CombatSystem::m_LastClickedTime)
        .Field("m_LastComboEnd", &CombatSystem::m_LastComboEnd)
        .Field("m_ComboCounter", &CombatSystem::m_ComboCounter)
        .Field("m_Animator", &CombatSystem::m_Animator)
        .Field("m_EnemyMask", &CombatSystem::m_EnemyMask)
        .Field("OnAttack", &CombatSystem::OnAttack)
        .Field("CurrentCombo", &CombatSystem::CurrentCombo)
        .Op("Attack", &CombatSystem::Attack)
        .Op("ExitAttack", &CombatSystem::ExitAttack)
        .Op("HitEvent", &CombatSystem::HitEvent)
        .Op("EndCombo", &CombatSystem::EndCombo)
        .Op("SetLookAt", &CombatSystem::SetLookAt);
}

}  // namespace skyline
