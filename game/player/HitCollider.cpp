/*
 * Start finds the capsule and switches it off, EnableTrigger switches it on for a short window,
 * and OnTriggerEnter switches it off again at the first valid victim. m_Damage and
 * m_EnemyController are read at the contact, so they must be set before arming.
 */
#include "game/player/HitCollider.h"

#include "game/player/MeleeTarget.h"
#include "game/player/PlayerHealthManager.h"
#include "platform/physics/CapsuleCollider.h"

namespace skyline {

using namespace sky;

namespace {
constexpr float kArmedSeconds = 0.25f;
}  // namespace

MeleeTarget* FindMeleeTarget(const GameObject& object) {
    // MeleeTarget is not a Component but a second base beside it, so only a dynamic_cast on the
    // live object can find it.
    for (const auto& c : object.components())
        if (c->IsAlive())
            if (auto* target = dynamic_cast<MeleeTarget*>(c.get())) return target;
    return nullptr;
}

void HitCollider::Start() {
    m_SphereCollider.Reset(GetComponent<CapsuleCollider>());
    m_SphereCollider->SetEnabled(false);
    m_SphereCollider->SetIsTrigger(true);
}

void HitCollider::EnableTrigger(const AssetRef<AnimatorOverrideController>& DamageController) {
    // Stored before arming, so that a contact sees this blow's reaction and not the previous one.
    m_EnemyController = DamageController;
    EnableTrigger();
}

void HitCollider::EnableTrigger() {
    m_SphereCollider->SetEnabled(true);
    StartRoutine(DisarmLater());
}

Routine HitCollider::DisarmLater() {
    co_await WaitForSeconds{kArmedSeconds};
    m_SphereCollider->SetEnabled(false);
}

void HitCollider::OnTriggerEnter(Collider& other) {
    CapsuleCollider* volume = m_SphereCollider.Get();
    // Of two enemies touched in the same step, the second callback finds the volume already off
    // and deals nothing.
    if (!volume || !volume->enabled()) return;
    if (IsPlayer) {
        MeleeTarget* enemy = other.CompareTag("Enemy") ? FindMeleeTarget(other.gameObject()) : nullptr;
        // Returns with the volume still armed, so brushing a wall or an untargetable object does
        // not use up the blow.
        if (!enemy) return;
        enemy->ReceiveDamage(m_Damage, m_EnemyController);
    } else {
        PlayerHealthManager* player = other.CompareTag("Player") ? other.GetComponent<PlayerHealthManager>() : nullptr;
        if (!player) return;
        // With a null source no damage indicator is registered for a punch.
        player->PlayerTakeDamage(m_Damage, nullptr);
    }
    volume->SetEnabled(false);
}

void HitCollider::Reflect(TypeBuilder<HitCollider>& t) {
    // EnableTrigger is overloaded; the typed pointer picks the form without arguments for
    // registration.
    void (HitCollider::*arm)() = &HitCollider::EnableTrigger;
    t.Field("IsPlayer", &HitCollider::IsPlayer)
        .Field("m_Damage", &HitCollider::m_Damage)
        .Field("m_SphereCollider", &HitCollider::m_SphereCollider)
        .Field("m_EnemyController", &HitCollider::m_EnemyController)
        .Op("EnableTrigger", arm);
}

}  // namespace skyline
