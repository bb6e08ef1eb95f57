#pragma once
// Queries on the navigation mesh of the current World (World::Current()), or of a given one.
// All positions are world space in metres. With no mesh baked every query finds nothing.
#include "platform/core/Math.h"

#include <optional>
#include <vector>

namespace sky {

class World;

// The result of a nearest-point query.
struct NavMeshHit {
    Vector3 position{0, 0, 0};  // the point on the mesh
    float distance = 0;         // from the queried point, metres
    int mask = 0;               // area bit of the polygon found (1 << area)
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A path between two points: the corners where it turns, from start to end.
struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;
    // Sum of the segment lengths (0 for an invalid path).
    float Length() const;
    void Clear() { status = NavMeshPathStatus::PathInvalid; corners.clear(); }
};

// Raw mesh for debug drawing: triangles of every walkable polygon, three vertices each.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

class NavMesh {
public:
    // Bit masks of the areas a query may use. The bake marks every walkable polygon with
    // area 0 ("Walkable"); bits above 15 are ignored.
    static constexpr int AllAreas = -1;
    static constexpr int WalkableArea = 1;

    // The nearest point on the mesh within maxDistance (metres, >= 0) of `point`, on an area
    // in areaMask; nothing when there is none or the input is not finite.
    static std::optional<NavMeshHit> SamplePosition(const Vector3& point, float maxDistance, int areaMask = AllAreas);
    static std::optional<NavMeshHit> SamplePosition(World& world, const Vector3& point, float maxDistance,
                                                    int areaMask = AllAreas);

    // Path from `from` to `to`, both first moved to the nearest mesh point (up to a few metres
    // away). An unreachable end gives a partial path to the nearest reachable point; a start or
    // end with no mesh near it gives an invalid, empty path. Returns whether a path was found.
    static bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);
    static bool CalculatePath(World& world, const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);

    static NavMeshTriangulation CalculateTriangulation();
    static NavMeshTriangulation CalculateTriangulation(World& world);
};

}  // namespace sky
