#include "platform/physics/detail/DynamicsWorld.h"

#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <new>

namespace sky::detail {

namespace {

// Numbers the islands of the movers only. For an object that is static or kinematic Bullet's
// passes write island tag -1, companion -1 and then -2, and hit fraction 1; a static collider
// keeps tag -1 and hit fraction 1 from its construction on, and its companion id is read only
// when it is 0 or more, so it is left alone. Dynamic objects are numbered in array order, as
// Bullet numbers them.
class IslandManager final : public btSimulationIslandManager {
public:
    explicit IslandManager(DynamicsWorld& world) : m_world(world) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* o : m_world.Movers()) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* o : m_world.Movers()) {
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    DynamicsWorld& m_world;
};

}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config, const std::vector<std::unique_ptr<BodyProxy>>& bodies,
                             const std::vector<ColliderProxy*>& moving)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_bodies(bodies), m_moving(moving) {
    // The base class owns its island manager and frees it as it was made: the same way here.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(IslandManager), 16)) IslandManager(*this);
}

const std::vector<btCollisionObject*>& DynamicsWorld::Movers() {
    m_movers.clear();
    for (const auto& b : m_bodies)
        if (b->inWorld) m_movers.push_back(b->body.get());
    for (const ColliderProxy* p : m_moving)
        if (p->object) m_movers.push_back(p->object.get());
    std::sort(m_movers.begin(), m_movers.end(),
              [](const btCollisionObject* a, const btCollisionObject* b) { return a->getWorldArrayIndex() < b->getWorldArrayIndex(); });
    return m_movers;
}

void DynamicsWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // Only awake objects are refreshed, and static colliders sleep. The order is the world
    // array's, as Bullet's: a refresh that moves an object's bounds far enough pairs it with
    // what it now overlaps at once, and pairs are processed in the order they were found.
    for (btCollisionObject* o : Movers())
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
