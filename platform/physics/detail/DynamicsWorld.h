#pragma once
// Bullet's dynamics world with two per-step passes narrowed to the objects that can take part in
// them. Bullet walks every collision object of the world for both, the sleeping static colliders
// of a city (a thousand and more) included, which neither pass ever changes: refreshing the
// bounds of awake objects and saving the pose of kinematic bodies. Here they visit our bodies and
// moving standalone objects, in Bullet's own order where the order matters, so each step does the
// same work with the same results. Module internal.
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

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    const std::vector<std::unique_ptr<BodyProxy>>& m_bodies;
    const std::vector<ColliderProxy*>& m_moving;
    std::vector<btCollisionObject*> m_awake;  // scratch of updateAabbs
};

}  // namespace sky::detail
