#pragma once
// The navigation of one World: its nav mesh, the bake with its on-disk tile cache, the crowd
// that moves every NavMeshAgent, and the mesh queries behind NavMesh. Reach it with
// world.System<NavigationSystem>(); NavMeshSurface and NavMeshAgent create it on first use.
//
// Bake: the geometry source's triangles are cut into square tiles (settings.tileSize cells),
// each tile is voxelised and meshed by Recast on a pool of threads, and the tiles form one
// Detour mesh. The geometry's solids (NavMeshGeometry::solids: boxes, spheres, capsules) are
// voxelised full from bottom to top, so only their outer tops can be walkable; other
// triangles are surfaces. Each tile is keyed by a hash of the settings and of the triangles
// and solids that touch it, and the whole mesh by a hash of the settings and all of them.
//
// Cache: one file per cache name ("<name>.navmesh", the surface's scene name) in the cache
// directory: by default "navcache/" beside the stored-settings file, or $SKYLINE_NAVCACHE, or
// whatever SetCacheDirectory names; none (no caching) while settings live in memory. A file
// whose whole-mesh key matches is loaded without looking at the geometry; otherwise tiles whose
// key still matches are reused and the rest rebuilt. A file that is truncated, fails a
// checksum or has a wrong magic, version or layout is reported and ignored as a whole, never
// trusted; the file is then rewritten (atomically, through a temporary file).
//
// Shipped meshes: a file of the same format at the content path "navmesh/<name>.navmesh" (in
// the content or the build's generated content folder) is used instead when its whole-mesh key
// matches, and never written; the build bakes the city's there.
//
// Carving: a NavMeshObstacle's box is cut out of the mesh at run time by rebuilding the tiles
// under it (see NavMeshObstacle.h); the carved tiles are never cached, and a new bake starts
// from the uncarved mesh and carves again in its first step.
//
// Frame: the crowd steps in the animation step of the frame (after Update and routines,
// before LateUpdate) with the frame's deltaTime, so agents follow time scale.
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshGeometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;

// What the last bake did, for logs, tests and tools.
struct NavMeshBakeReport {
    int tiles = 0;           // tiles in the grid over the geometry's bounds
    int tilesWithMesh = 0;   // tiles holding walkable polygons
    int tilesBuilt = 0;      // tiles rebuilt by Recast
    int tilesFromCache = 0;  // tiles taken from the cache file
    int polygons = 0;
    int triangles = 0;       // input triangles
    int trianglesHidden = 0; // of those, flat ones inside a coplanar floor, left out (no effect; 0 without a build)
    bool cacheLoaded = false;    // the whole mesh came from the per-user cache
    bool shippedLoaded = false;  // the whole mesh came from the content ("navmesh/<name>.navmesh")
    bool cacheRejected = false;  // a cache file existed but was damaged and ignored
    bool cacheWritten = false;
    double seconds = 0;
};

// What the last carve did.
struct NavMeshCarveReport {
    int tilesBuilt = 0;  // tiles rebuilt (with or without walkable polygons)
    int obstacles = 0;   // obstacles carved into the mesh afterwards
    double seconds = 0;  // geometry collection, tile rebuild and re-placing agents
    int carves = 0;      // carves since the system was made
};

class NavigationSystem final : public Subsystem {
public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    World& world() const { return m_world; }

    // Geometry for bakes; by default the static colliders of the physics module (none when
    // the game is built without it). Never null after construction: null restores the default.
    void SetGeometrySource(std::shared_ptr<NavMeshGeometrySource> source);
    NavMeshGeometrySource& geometrySource() const { return *m_source; }

    // Cache directory; an empty path switches caching off.
    void SetCacheDirectory(std::filesystem::path directory);
    const std::filesystem::path& cacheDirectory() const { return m_cacheDirectory; }
    // Threads used by a bake; 0 (default) = the machine's hardware threads.
    void SetBakeThreads(int threads) { m_bakeThreads = threads; }

    // Replaces the mesh with one baked from the geometry source (or the given geometry).
    // cacheName selects the cache file: letters, digits, ' ', '_' and '-' only, else (or when
    // empty) the cache is not used. Agents are re-placed on the new mesh and keep their
    // destinations. A bake without walkable geometry leaves an empty mesh and logs a warning.
    NavMeshBakeReport Bake(const NavMeshBuildSettings& settings, std::string_view cacheName = {});
    NavMeshBakeReport Bake(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry,
                           std::string_view cacheName = {});
    // Drops the mesh; agents leave it.
    void Clear();
    // A mesh exists (possibly empty).
    bool hasNavMesh() const;
    int polygonCount() const;
    const NavMeshBakeReport& lastBake() const { return m_lastBake; }
    // The settings of the current mesh.
    const NavMeshBuildSettings& settings() const { return m_settings; }
    // The surface whose bake made the current mesh (null for direct bakes).
    NavMeshSurface* owner() const { return m_owner; }

    // Queries (see NavMesh.h).
    std::optional<NavMeshHit> SamplePosition(const Vector3& point, float maxDistance, int areaMask) const;
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const;
    NavMeshTriangulation Triangulate() const;

    // Agents currently on the mesh.
    int activeAgentCount() const;
    const NavMeshCarveReport& lastCarve() const { return m_lastCarve; }

    // Subsystem hooks.
    void AnimationStep(float deltaTime) override;
    void OnSceneActivated(Scene& scene) override;
    void OnComponentDestroyed(Component& component) override;

    // Module internals (the components call these) -------------------------------------------
    struct Impl;
    Impl& impl() const { return *m_impl; }
    void BakeFor(NavMeshSurface& surface);
    void SurfaceRemoved(NavMeshSurface& surface);
    void ObstacleAdded(NavMeshObstacle& obstacle);
    void ObstacleRemoved(NavMeshObstacle& obstacle);

private:
    void UpdateCarving();
    void RebuildTilesUnder(const std::vector<std::pair<Vector3, Vector3>>& boxes);

    World& m_world;
    std::unique_ptr<Impl> m_impl;
    std::shared_ptr<NavMeshGeometrySource> m_source;
    std::filesystem::path m_cacheDirectory;
    int m_bakeThreads = 0;
    bool m_skipShipped = false;  // while re-baking after a shipped mesh Detour refused
    NavMeshBuildSettings m_settings;
    NavMeshBakeReport m_lastBake;
    NavMeshCarveReport m_lastCarve;
    NavMeshSurface* m_owner = nullptr;
};

}  // namespace sky
