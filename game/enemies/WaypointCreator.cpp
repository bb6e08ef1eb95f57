/*
 * Builds a patrol marker as a child of the given object, piece by piece, and returns it for the
 * caller to place.
 */
#include "game/enemies/WaypointCreator.h"

#include "game/enemies/EnemyAI.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace skyline {

using namespace sky;

GameObject* WaypointCreator::CreateNewWaypoint(GameObject* go) {
    if (!go) return nullptr;
    GameObject& marker = world().CreateGameObject("waypoint", &go->transform());
    marker.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    const float x = world().random.Range(-5.0f, 5.0f), z = world().random.Range(-5.0f, 5.0f);
    // The offset is local, so the parent's scale applies again: with a y scale of 2 it is 0.5 here
    // and 1 once scaled.
    marker.transform().SetLocalPosition({x, go->transform().localScale().y * 0.25f, z});
    marker.AddComponent<MeshFilter>()->primitive = PrimitiveType::Sphere;
    marker.AddComponent<MeshRenderer>()->material().SetColor({1, 0.92156863f, 0.015686275f, 1});
    // As a trigger it blocks no bodies, and the enemies' sight rays and the hero's bullet sweeps
    // ignore it.
    marker.AddComponent<SphereCollider>()->SetIsTrigger(true);
    marker.AddComponent<WaypointIdentifier>();
    return &marker;
}

void WaypointCreator::Reflect(TypeBuilder<WaypointCreator>& t) { t.Op("CreateNewWaypoint", &WaypointCreator::OpCreate); }

}  // namespace skyline
