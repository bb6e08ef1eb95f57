#pragma once
// The enemies' bullet: a strike on an object with PlayerHealthManager hurts the hero by `damage`,
// with the bullet as the damage source (the hero's damage indicator points back along it).
#include "game/enemies/AbstractBullet.h"

namespace skyline {

class EnemyBullet : public AbstractBullet {
public:
    static void Reflect(sky::TypeBuilder<EnemyBullet>&) {}

protected:
    void OnBulletCollision(const sky::RaycastHit& hit) override;
};

}  // namespace skyline
