/*
 * Registers a box obstacle with the World's NavigationSystem while it is enabled; the system does
 * the carving in its own step. A destroy after a disable changes nothing, because ObstacleRemoved
 * returns early for an unregistered obstacle.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/reflect/Registry.h"

namespace sky {

void NavMeshObstacle::OnEnable() { world().System<NavigationSystem>().ObstacleAdded(*this); }

void NavMeshObstacle::OnDisable() {
    if (auto* nav = world().FindSystem<NavigationSystem>()) nav->ObstacleRemoved(*this);
}

void NavMeshObstacle::OnDestroy() {
    if (auto* nav = world().FindSystem<NavigationSystem>()) nav->ObstacleRemoved(*this);
}

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size)
        .Field("carving", &NavMeshObstacle::carving);
}

}  // namespace sky
