#pragma once
// World-space triangles that a nav-mesh bake reads, and the source that supplies them.
//
// Winding: glm::cross(v1 - v0, v2 - v0) points out of the surface's front. Only the direction
// of the normal's vertical component matters to the bake: a triangle counts as walkable when
// its front faces up within the surface's maximum slope; every other triangle is an obstacle.
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshBuildSettings.h"

#include <vector>

namespace sky {

class World;

struct NavMeshGeometry {
    // A run of triangles that together close a convex solid (a box, a sphere, a capsule). The
    // bake fills a solid from where a vertical line enters it to where it leaves, so the floor
    // under a building or anything else inside one is never walkable. Triangles outside every
    // solid are surfaces only: a mesh need not be closed, so it stays hollow.
    struct Solid {
        int firstTriangle = 0;  // index of its first triangle (indices[firstTriangle * 3])
        int triangleCount = 0;
    };

    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three per triangle, into vertices
    std::vector<Solid> solids;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    bool empty() const { return indices.empty(); }
    void Clear() { vertices.clear(); indices.clear(); solids.clear(); }

    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // A quad a-b-c-d (in winding order) as two triangles.
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
    // A closed box around `center` with half sizes `halfExtents`, turned by `rotation`; faces
    // wound to face outwards. The box is a solid.
    void AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = Quaternion(1, 0, 0, 0));
    // Appends another mesh (indices and solids shifted).
    void Append(const NavMeshGeometry& other);
};

// Where a bake gets its triangles. The default source reads the static colliders of the loaded
// scenes from the physics module; tests and tools install their own.
class NavMeshGeometrySource {
public:
    virtual ~NavMeshGeometrySource() = default;
    // Appends every static triangle of the loaded scenes that the settings' layer mask selects.
    virtual void Collect(World& world, const NavMeshBuildSettings& settings, NavMeshGeometry& out) = 0;
};

}  // namespace sky
