/*
 * GetHit subtracts the damage first and then chooses animations from the result. Start must have
 * found an Animator, since GetHit dereferences it unchecked.
 */
#include "game/player/Health.h"

#include "platform/animation/Animator.h"

namespace skyline {

using namespace sky;

void Health::Start() { m_Animator.Reset(GetComponent<Animator>()); }

void Health::GetHit(float Damage) {
    MaxHealth -= Damage;
    Animator& a = *m_Animator;
    if (!a.GetCurrentAnimatorStateInfo(0).IsTag("Damage")) a.CrossFadeInFixedTime("Damage", 0, 0);
    if (MaxHealth <= 0) {
        // Requested after "Damage" on the same layer, so a fatal hit ends up in "Dead".
        a.CrossFadeInFixedTime("Dead", 0, 0);
        OnDead.Invoke();
    }
}

void Health::Reflect(TypeBuilder<Health>& t) {
    t.Field("MaxHealth", &Health::MaxHealth)
        .Field("OnDead", &Health::OnDead)
        .Field("m_Animator", &Health::m_Animator)
        .Op("GetHit", &Health::GetHit);
}

}  // namespace skyline
