#pragma once
// World-space shape geometry shared by queries, Bullet shape building and the navigation
// export: resolving a collider's description against its transform, nearest points,
// containment, bounds and tessellation.
#include "platform/core/Math.h"
#include "platform/core/Bounds.h"
#include "platform/physics/Collider.h"

#include <string>
#include <vector>

namespace sky {
class Transform;
}

namespace sky::detail {

struct WorldShape {
    ColliderShape shape = ColliderShape::Box;
    Vector3 position{0, 0, 0};      // world centre (box, sphere, capsule) or mesh origin
    Quaternion rotation{1, 0, 0, 0};
    Vector3 halfExtents{0, 0, 0};   // box
    float radius = 0;               // sphere, capsule
    float halfHeight = 0;           // capsule: half the length of the straight part
    int axis = 1;                   // capsule
    Vector3 scale{1, 1, 1};         // mesh
    const TriangleMesh* mesh = nullptr;
};

// Checks the description and places it with the transform's pose and lossy scale. On bad
// input returns false with `error` saying what is wrong.
bool ResolveShape(const ColliderGeometry& g, const Vector3& position, const Quaternion& rotation,
                  const Vector3& lossyScale, bool uprightCapsule, WorldShape& out, std::string& error);
bool ResolveShape(const ColliderGeometry& g, const Transform& t, bool uprightCapsule, WorldShape& out, std::string& error);

Vector3 ClosestPoint(const WorldShape& s, const Vector3& p);
// Strictly inside (by more than a small tolerance); meshes contain nothing.
bool ContainsPoint(const WorldShape& s, const Vector3& p);
Bounds ShapeBounds(const WorldShape& s);
// Appends world-space triangles whose (v1 - v0) x (v2 - v0) points outwards.
void Tessellate(const WorldShape& s, std::vector<Vector3>& vertices, std::vector<int>& indices);

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
std::string Describe(const Vector3& v);

}  // namespace sky::detail
