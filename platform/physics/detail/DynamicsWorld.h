#pragma once
// Bullet's dynamics world with its per-step passes over every collision object narrowed to the
// objects that can take part in them. Bullet walks the whole object array to refresh the bounds
// of awake objects, to save the pose of kinematic bodies and, twice, to number simulation
// islands, the sleeping static colliders of a city (a thousand and more) included, which no pass
// changes in a way anything reads. Here they visit our bodies and moving standalone objects, in
// the array's order where the order matters, so each step does the same work with the same
// results. Module internal.
#include "platform/physics/detail/Bullet.h"

#include <memory>
#include <vector>

namespace sky::detail {

struct BodyProxy;
struct ColliderProxy;

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    // bodies and moving are the physics world's lists; they must outlive this world. Static
    // colliders must sleep (ISLAND_SLEEPING) for as long as they are in it.
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config, const std::vector<std::unique_ptr<BodyProxy>>& bodies,
                  const std::vector<ColliderProxy*>& moving);

    void updateAabbs() override;

    // Our bodies and moving standalone objects, in the world array's order: every object but
    // the static colliders. Valid until objects are added or removed.
    const std::vector<btCollisionObject*>& Movers();

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    const std::vector<std::unique_ptr<BodyProxy>>& m_bodies;
    const std::vector<ColliderProxy*>& m_moving;
    std::vector<btCollisionObject*> m_movers;
};

}  // namespace sky::detail
