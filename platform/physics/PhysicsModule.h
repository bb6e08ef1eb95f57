#pragma once
// Registration of the physics module: component types (Collider, BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, CharacterController, Rigidbody) with their fields and
// operations, and the control console requests "raycast" and "overlap". Harmless to call
// again. Asset loaders are per World: see InstallPhysicsAssetLoaders (PhysicMaterial.h).
//
// Console requests (answers carry "ok"):
//   {"op": "raycast", "origin": [x,y,z], "direction": [x,y,z], "maxDistance": 100,
//    "layerMask": 4294967291 | ["Default", ...], "triggers": true}
//     -> {"hit": true, "object": "Path/To/Object", "collider": "BoxCollider", "point": [...],
//         "normal": [...], "distance": 3.5, "rigidbody": "Path" | null}   or {"hit": false}
//   {"op": "overlap", "center": [x,y,z], "radius": 2, "layerMask": ..., "triggers": true}
//     -> {"colliders": [{"object": "Path", "collider": "SphereCollider"}, ...]}
namespace sky {

class Registry;

void RegisterPhysicsModule(Registry& registry);

}  // namespace sky
