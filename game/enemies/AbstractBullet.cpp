/*
 * Flies a bullet along a line fixed in Awake, tests each frame's step for a hit and, on the first
 * one, hands over to the derived kind.
 */
#include "game/enemies/AbstractBullet.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace skyline {

using namespace sky;

// At 100 m/s a bullet 0.05 s old is due 5 m from its start, however many frames that took.
Vector3 AbstractBullet::GetNextPosition(double now) const {
    return _startPosition + _startDirection * (speed * static_cast<float>(now - _startShootTime));
}

void AbstractBullet::Awake() {
    _startShootTime = world().time.time;
    _startPosition = transform().position();
    _startDirection = transform().forward();
    world().Destroy(gameObject(), lifeTime);
}

void AbstractBullet::Update() {
    if (m_struck) return;
    const Vector3 from = transform().position();
    const Vector3 next = GetNextPosition(world().time.time);
    RaycastHit hit;
    if (world().System<PhysicsWorld>().Linecast(from, next, hit, hitLayers, QueryTriggerInteraction::Ignore)) {
        // Set before the callback, so a later Update does nothing if the object outlives this
        // call.
        m_struck = true;
        if (decals) decals->InstantiateDecals(world(), hit);
        OnBulletCollision(hit);
        world().Destroy(gameObject());
        return;
    }
    // Reached only when the segment was clear; the next test starts here, so consecutive segments
    // leave no gap.
    transform().SetPosition(next);
}

void AbstractBullet::Reflect(TypeBuilder<AbstractBullet>& t) {
    t.Field("speed", &AbstractBullet::speed)
        .Field("damage", &AbstractBullet::damage)
        .Field("lifeTime", &AbstractBullet::lifeTime)
        .Field("hitLayers", &AbstractBullet::hitLayers)
        .Field("decals", &AbstractBullet::decals);
}

}  // namespace skyline
