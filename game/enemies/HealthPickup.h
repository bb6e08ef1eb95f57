#pragma once
// An item an enemy drops: the hero walking into its trigger regains `amount` health (up to the
// health bar's maximum, or startingHealth without a bar) and the item disappears. A dead hero
// picks nothing up. The item turns slowly so it catches the eye.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class HealthPickup : public sky::Component {
public:
    float amount = 25;
    // Degrees per second about the vertical axis.
    float spinSpeed = 90;

    void Update() override;
    void OnTriggerEnter(sky::Collider& other) override;
    static void Reflect(sky::TypeBuilder<HealthPickup>& t);

private:
    bool m_taken = false;
};

}  // namespace skyline
