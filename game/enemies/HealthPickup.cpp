/*
 * Spins the item and heals the living hero who enters its trigger, once, before destroying itself.
 */
#include "game/enemies/HealthPickup.h"

#include "game/player/PlayerHealthManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"

#include <algorithm>

namespace skyline {

using namespace sky;

void HealthPickup::Update() {
    transform().Rotate({0, spinSpeed * world().time.deltaTime, 0});
}

void HealthPickup::OnTriggerEnter(Collider& other) {
    if (m_taken) return;
    PlayerHealthManager* health = other.GetComponent<PlayerHealthManager>();
    // The collider that entered may belong to a child of the object holding the health.
    if (!health) health = other.GetComponentInParent<PlayerHealthManager>();
    if (!health || health->isDead) return;
    // Keeps a second collider of the hero from healing again.
    m_taken = true;
    Slider* bar = health->healthSlider.Get();
    const float full = bar ? bar->maxValue : health->startingHealth;
    // With a full value of 100, 90 health plus 25 gives 100, not 115.
    health->currentPlayerHealth = std::min(full, health->currentPlayerHealth + amount);
    if (bar) bar->SetValue(health->currentPlayerHealth);
    world().Destroy(gameObject());
}

void HealthPickup::Reflect(TypeBuilder<HealthPickup>& t) {
    t.Field("amount", &HealthPickup::amount).Field("spinSpeed", &HealthPickup::spinSpeed);
}

}  // namespace skyline
