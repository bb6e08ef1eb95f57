/*
 * Answers static mesh queries by finding the World's NavigationSystem and forwarding to it. The
 * overloads without a World use World::Current(), which may be null; the others use the World they
 * are given. Without a system each query gives its own empty answer: an empty optional, a cleared
 * path with false, or a triangulation with no vertices.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"

namespace sky {

namespace {
// Queries never create the system: a World without one has no mesh.
const NavigationSystem* Nav(World* w) { return w ? w->FindSystem<NavigationSystem>() : nullptr; }
}  // namespace

// Zero or one corner gives 0, since the loop starts at the second. Corners (0,0,0), (3,0,0),
// (3,0,4) give 3 + 4 = 7.
float NavMeshPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vec::Distance(corners[i - 1], corners[i]);
    return d;
}

std::optional<NavMeshHit> NavMesh::SamplePosition(const Vector3& point, float maxDistance, int areaMask) {
    const NavigationSystem* nav = Nav(World::Current());
    return nav ? nav->SamplePosition(point, maxDistance, areaMask) : std::nullopt;
}

std::optional<NavMeshHit> NavMesh::SamplePosition(World& world, const Vector3& point, float maxDistance, int areaMask) {
    const NavigationSystem* nav = Nav(&world);
    return nav ? nav->SamplePosition(point, maxDistance, areaMask) : std::nullopt;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    World* w = World::Current();
    if (!w) {
        // The caller may reuse one path object, so a failed query must not leave the corners of an
        // earlier one in it.
        path.Clear();
        return false;
    }
    return CalculatePath(*w, from, to, areaMask, path);
}

bool NavMesh::CalculatePath(World& world, const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    const NavigationSystem* nav = Nav(&world);
    if (!nav) {
        path.Clear();
        return false;
    }
    return nav->CalculatePath(from, to, areaMask, path);
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
    const NavigationSystem* nav = Nav(World::Current());
    return nav ? nav->Triangulate() : NavMeshTriangulation{};
}

NavMeshTriangulation NavMesh::CalculateTriangulation(World& world) {
    const NavigationSystem* nav = Nav(&world);
    return nav ? nav->Triangulate() : NavMeshTriangulation{};
}

}  // namespace sky
