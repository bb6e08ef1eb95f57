#include "platform/physics/detail/DynamicsWorld.h"

#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

namespace sky::detail {

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config, const std::vector<std::unique_ptr<BodyProxy>>& bodies,
                             const std::vector<ColliderProxy*>& moving)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_bodies(bodies), m_moving(moving) {}

void DynamicsWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // Only awake objects are refreshed, and static colliders sleep. The order is the world
    // array's, as Bullet's: a refresh that moves an object's bounds far enough pairs it with
    // what it now overlaps at once, and pairs are processed in the order they were found.
    m_awake.clear();
    for (const auto& b : m_bodies)
        if (b->inWorld) m_awake.push_back(b->body.get());
    for (const ColliderProxy* p : m_moving)
        if (p->object) m_awake.push_back(p->object.get());
    std::sort(m_awake.begin(), m_awake.end(),
              [](const btCollisionObject* a, const btCollisionObject* b) { return a->getWorldArrayIndex() < b->getWorldArrayIndex(); });
    for (btCollisionObject* o : m_awake)
        if (o->isActive()) updateSingleAabb(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Each body's own state only, so any order does.
    for (const auto& b : m_bodies) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        if (body.getActivationState() != ISLAND_SLEEPING && body.isKinematicObject()) body.saveKinematicState(timeStep);
    }
}

}  // namespace sky::detail
