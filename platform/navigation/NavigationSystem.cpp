/*
 * Bakes, caches, carves and queries the World's one navigation mesh on top of Recast and Detour. A
 * bake checks the settings, filters the triangles, plans a tile grid, takes tiles from a cache or
 * builds them on threads, then assembles a Detour mesh and installs it in Impl, which queries,
 * agents and obstacles share. AnimationStep first rebuilds the tiles under changed obstacles and
 * then steps the agents. Carving works with the settings, grid and layout that the last completed
 * bake stored, so those must describe the installed mesh.
 */
#include "platform/navigation/NavigationSystem.h"

#include "platform/core/Console.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/detail/DefaultGeometrySource.h"
#include "platform/navigation/detail/DetourVector.h"
#include "platform/navigation/detail/Hash.h"
#include "platform/navigation/detail/HiddenFlats.h"
#include "platform/navigation/detail/NavMeshCache.h"
#include "platform/navigation/detail/NavigationImpl.h"
#include "platform/navigation/detail/PlainBake.h"
#include "platform/navigation/detail/TileBuilder.h"

#include <DetourCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace sky {

namespace {

using nav::CachedTile;
using nav::CacheFile;
using nav::DetourPoint;
using nav::FromDetourPoint;
using nav::MeshLayout;

// The name becomes part of a file path in the cache directory and in the assets, so dots and
// slashes are refused. An empty name is refused too, which is how BakeFor switches off both caches
// for a surface without useCache.
bool ValidCacheName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
               c == '-';
    });
}

// Clamps every setting into the range the bake supports, naming each fix on the console.
NavMeshBuildSettings Checked(const NavMeshBuildSettings& in) {
    NavMeshBuildSettings s = in;
    auto fix = [](float& v, float lo, float hi, float fallback, const char* name) {
        if (!std::isfinite(v) || v < lo || v > hi) {
            // A finite value moves to the nearest bound, so a cellSize of 0 becomes 0.01. NaN and
            // infinity have no useful nearest bound and take the fallback.
            const float fixed = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
            LogError(std::string("NavMeshSurface: ") + name + " " + std::to_string(v) + " is outside [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]; using " + std::to_string(fixed));
            v = fixed;
        }
    };
    fix(s.cellSize, 0.01f, 5.0f, 0.2f, "cellSize");
    fix(s.cellHeight, 0.01f, 5.0f, 0.1f, "cellHeight");
    fix(s.agentRadius, 0.0f, 50.0f, 0.5f, "agentRadius");
    // The lower bound is the cell height, so cellHeight must have been fixed before this line
    // runs.
    fix(s.agentHeight, s.cellHeight, 100.0f, 2.0f, "agentHeight");
    fix(s.maxSlope, 0.0f, 90.0f, 45.0f, "maxSlope");
    fix(s.stepHeight, 0.0f, 50.0f, 0.4f, "stepHeight");
    fix(s.minRegionArea, 0.0f, 10000.0f, 2.0f, "minRegionArea");
    if (s.tileSize < 16 || s.tileSize > 1024) {
        const int fixed = std::clamp(s.tileSize, 16, 1024);
        LogError("NavMeshSurface: tileSize " + std::to_string(s.tileSize) + " is outside [16, 1024]; using " +
                 std::to_string(fixed));
        s.tileSize = fixed;
    }
    return s;
}

// Bumped whenever the tile pipeline changes what it makes from the same input, so tiles
// cached by an older build are rebuilt rather than mixed with new ones.
constexpr uint32_t kPipelineVersion = 6;

// Both versions go in first, so a new file format or pipeline makes every older key miss.
// layerMask is not hashed itself: it acts through the triangles that Collect returns, and those
// enter the keys.
void HashSettings(nav::Hasher& h, const NavMeshBuildSettings& s) {
    h.Value(nav::CacheFormatVersion());
    h.Value(kPipelineVersion);
    h.Value(s.agentRadius);
    h.Value(s.agentHeight);
    h.Value(s.maxSlope);
    h.Value(s.stepHeight);
    h.Value(s.cellSize);
    h.Value(s.cellHeight);
    h.Value(s.tileSize);
    h.Value(s.minRegionArea);
}

// The smallest number of bits whose power of two is at least v: 1 gives 0, 5 gives 3, 16384 gives
// 14. The callers keep v at or below 16384, far from where the shift would run out of bits.
int Log2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}


// How far from the mesh a destination, warp or path end may be and still be moved onto it.
const Vector3 kTargetExtents{4, 8, 4};

}  // namespace

// ------------------------------------------------------------------------------------------
// System

NavigationSystem::NavigationSystem(World& world)
    : m_world(world), m_impl(std::make_unique<Impl>(*this)), m_source(nav::MakeDefaultGeometrySource()) {
    // The environment variable wins when it is set and not empty. Otherwise the cache sits beside
    // the settings file; with no such file, or an in-memory one, the directory is not set here,
    // and Bake skips the per-user cache when it is empty.
    if (const char* env = std::getenv("SKYLINE_NAVCACHE"); env && *env) {
        m_cacheDirectory = env;
    } else {
        const std::string& settingsPath = world.options().settingsPath;
        if (!settingsPath.empty() && settingsPath != ":memory:")
            m_cacheDirectory = std::filesystem::path(settingsPath).parent_path() / "navcache";
    }
}

// Components can outlive the system, so each is detached. An agent's System() then returns null,
// and an obstacle can register afresh with a later system.
NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : m_impl->agents) {
        a->m_registered = false;
        a->m_crowdIndex = -1;
    }
    for (NavMeshObstacle* o : m_impl->obstacles) o->m_registered = o->m_carved = o->m_seen = false;
}

// Null restores the default source, so m_source can be used without a test in the bakes.
void NavigationSystem::SetGeometrySource(std::shared_ptr<NavMeshGeometrySource> source) {
    m_source = source ? std::move(source) : nav::MakeDefaultGeometrySource();
}

void NavigationSystem::SetCacheDirectory(std::filesystem::path directory) { m_cacheDirectory = std::move(directory); }

bool NavigationSystem::hasNavMesh() const { return m_impl->mesh != nullptr; }

// This is the count from the last bake. Carving changes the mesh but updates only m_lastCarve, so
// the number does not follow obstacles.
int NavigationSystem::polygonCount() const { return m_lastBake.polygons; }

int NavigationSystem::activeAgentCount() const {
    int n = 0;
    for (const NavMeshAgent* a : m_impl->agents) n += a->m_crowdIndex >= 0;
    return n;
}

void NavigationSystem::Clear() {
    m_impl->DropMesh();
    // Start bakes only while the owner is null, so forgetting it lets a surface that starts later
    // bring a mesh back.
    m_owner = nullptr;
    m_lastBake = {};
}

NavMeshBakeReport NavigationSystem::Bake(const NavMeshBuildSettings& settings, std::string_view cacheName) {
    // Checked before collecting, so the source sees usable values. The overload checks again
    // because it can also be called directly.
    const NavMeshBuildSettings s = Checked(settings);
    NavMeshGeometry geometry;
    m_source->Collect(m_world, s, geometry);
    return Bake(s, geometry, cacheName);
}

// Bake steps ---------------------------------------------------------------------------------

namespace {

// Triangles with a bad index or a non-finite corner are dropped with one error.
std::vector<int> FilterTriangles(const NavMeshGeometry& geometry) {
    std::vector<int> tris;
    tris.reserve(geometry.indices.size());
    int dropped = 0;
    const int nv = static_cast<int>(geometry.vertices.size());
    // The bound t + 2 leaves out one or two trailing indices that form no whole triangle; these
    // are not counted as dropped.
    for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int i = geometry.indices[t + k];
            // ok and the index range are tested before the vertex is read, so a bad index never
            // reaches the vertex array. The kept indices still point into the geometry's own
            // vertices, which are not renumbered.
            ok = ok && i >= 0 && i < nv && std::isfinite(geometry.vertices[i].x) &&
                 std::isfinite(geometry.vertices[i].y) && std::isfinite(geometry.vertices[i].z);
        }
        if (ok) tris.insert(tris.end(), {geometry.indices[t], geometry.indices[t + 1], geometry.indices[t + 2]});
        else ++dropped;
    }
    if (dropped > 0)
        LogError("NavigationSystem: dropped " + std::to_string(dropped) +
                 " triangles with a bad vertex index or a non-finite vertex");
    return tris;
}

// The solids' triangles copied out. A solid whose range leaves the triangles or holds a bad
// one is dropped with one error; its triangles still bake as surfaces.
std::vector<nav::SolidShape> CopySolids(const NavMeshGeometry& geometry) {
    std::vector<nav::SolidShape> shapes;
    shapes.reserve(geometry.solids.size());
    int dropped = 0;
    const int nv = static_cast<int>(geometry.vertices.size());
    for (const NavMeshGeometry::Solid& solid : geometry.solids) {
        // Four triangles are the fewest that can close a solid, a tetrahedron. The count is
        // compared with what remains after firstTriangle instead of adding the two, since a sum of
        // huge values could overflow.
        if (solid.firstTriangle < 0 || solid.triangleCount < 4 ||
            solid.triangleCount > geometry.triangleCount() - solid.firstTriangle) {
            ++dropped;
            continue;
        }
        nav::SolidShape shape;
        Vector3 lo(INFINITY), hi(-INFINITY);
        bool ok = true;
        const size_t first = static_cast<size_t>(solid.firstTriangle) * 3;
        const size_t end = first + static_cast<size_t>(solid.triangleCount) * 3;
        shape.corners.reserve(end - first);
        for (size_t k = first; k < end && ok; ++k) {
            const int i = geometry.indices[k];
            ok = i >= 0 && i < nv && std::isfinite(geometry.vertices[i].x) && std::isfinite(geometry.vertices[i].y) &&
                 std::isfinite(geometry.vertices[i].z);
            if (!ok) break;
            const Vector3& v = geometry.vertices[i];
            shape.corners.insert(shape.corners.end(), {v.x, v.y, v.z});
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        if (!ok) {
            ++dropped;
            continue;
        }
        std::memcpy(shape.bmin, &lo.x, sizeof shape.bmin);
        std::memcpy(shape.bmax, &hi.x, sizeof shape.bmax);
        // An unturned box: its corners are exactly the eight corners of its bounds.
        bool onBounds = true;
        // Each corner becomes a number with one bit per axis that lies at its maximum: (max, min,
        // max) is 1 + 4 = 5 and sets bit 5 of seen. All eight corners together give 0xff. A solid
        // flat along one axis has that bit set at every corner, so it cannot reach 0xff and does
        // not count as filling its bounds.
        unsigned seen = 0;
        for (size_t k = 0; k < shape.corners.size() && onBounds; k += 3) {
            unsigned corner = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const float c = shape.corners[k + static_cast<size_t>(axis)];
                onBounds = onBounds && (c == shape.bmin[axis] || c == shape.bmax[axis]);
                if (c == shape.bmax[axis]) corner |= 1u << axis;
            }
            seen |= 1u << corner;
        }
        shape.fillsBounds = onBounds && seen == 0xffu;
        shapes.push_back(std::move(shape));
    }
    if (dropped > 0)
        LogError("NavigationSystem: " + std::to_string(dropped) +
                 " solids with a bad triangle range or a bad triangle bake as surfaces only");
    return shapes;
}

// The tile grid over the bounds of the referenced vertices. A grid larger than a mesh can hold
// is refused with an error and leaves no triangles.
struct TileGrid {
    // The bounds start inverted, so the first vertex sets both of them.
    Vector3 bmin{INFINITY}, bmax{-INFINITY};
    MeshLayout layout;
};

TileGrid PlanLayout(const NavMeshGeometry& geometry, std::vector<int>& tris, const nav::VoxelConfig& vc) {
    TileGrid grid;
    for (int i : tris) {
        grid.bmin = glm::min(grid.bmin, geometry.vertices[i]);
        grid.bmax = glm::max(grid.bmax, geometry.vertices[i]);
    }
    MeshLayout& layout = grid.layout;
    if (!tris.empty()) {
        // Rounding up gives the remainder a tile of its own: 25 m at a tileWorld of 12.8 m is
        // 1.95, so 2 tiles. The lower limit of 1 keeps a tile for geometry with no width along an
        // axis.
        layout.tilesX = std::max(1, static_cast<int>(std::ceil((grid.bmax.x - grid.bmin.x) / vc.tileWorld)));
        layout.tilesZ = std::max(1, static_cast<int>(std::ceil((grid.bmax.z - grid.bmin.z) / vc.tileWorld)));
        std::memcpy(layout.origin, DetourPoint(grid.bmin), sizeof layout.origin);
    } else {
        layout.tilesX = layout.tilesZ = 1;
    }
    layout.tileWidth = layout.tileHeight = vc.tileWorld;
    // The product is formed in 64 bits, since two large tile counts could overflow an int.
    // Anything above 16384 is given 15 bits directly, which the next test refuses.
    const int64_t tileCount64 = static_cast<int64_t>(layout.tilesX) * layout.tilesZ;
    const int tileBits = tileCount64 > (1 << 14) ? 15 : Log2Ceil(static_cast<unsigned>(tileCount64));
    if (tileBits > 14) {
        LogError("NavigationSystem: the geometry spans " + std::to_string(layout.tilesX) + " x " +
                 std::to_string(layout.tilesZ) + " tiles, more than the 16384 a mesh can hold; raise tileSize or "
                 "cellSize. The navigation mesh is empty");
        layout.tilesX = layout.tilesZ = 1;
        // With no triangles left, Bake goes on but builds and caches nothing, and installs a mesh
        // without polygons.
        tris.clear();
    }
    // Tile and polygon indices share 22 bits of a Detour reference, which in its 32-bit form
    // leaves the 10 salt bits that init demands. 100 tiles round up to 128, using 7 bits, so each
    // tile may hold 1 << 15 = 32768 polygons; at 16384 tiles only 256 remain.
    layout.maxTiles = 1 << Log2Ceil(static_cast<unsigned>(static_cast<int64_t>(layout.tilesX) * layout.tilesZ));
    layout.maxPolys = 1 << (22 - Log2Ceil(static_cast<unsigned>(layout.maxTiles)));
    return grid;
}

// Reads the cache file; true when it holds tiles of the same layout (a damaged file is
// reported and ignored).
bool ReadCache(const std::filesystem::path& path, const MeshLayout& layout, CacheFile& cached, NavMeshBakeReport& report) {
    if (path.empty()) return false;
    std::string reason;
    switch (nav::ReadCacheFile(path, cached, reason)) {
        // An intact file of another layout is not reported as damaged. It is merely unusable,
        // because its tile coordinates belong to a different grid.
        case nav::CacheRead::Loaded: return cached.layout == layout;
        case nav::CacheRead::Missing: return false;
        case nav::CacheRead::Damaged:
            report.cacheRejected = true;
            LogWarning("NavigationSystem: ignoring the damaged navigation cache " + path.string() + " (" + reason +
                       "); rebuilding");
            return false;
    }
    return false;
}

// The tiles whose bounds, with the border Recast needs, touch [lo, hi]: columns x0..x1 and
// rows z0..z1 of the grid, empty where the box lies off it.
struct TileSpan {
    int x0, x1, z0, z1;
};
TileSpan TilesTouching(const TileGrid& grid, const nav::VoxelConfig& vc, const Vector3& lo, const Vector3& hi) {
    // Rounds down rather than toward zero, so a point just before the origin gives -1, not 0. With
    // tileWorld 12.8, borderWorld 1 and origin 0, a box from 12 to 13 widens to 11..14 and touches
    // tiles 0 and 1. A box wholly before the grid ends at x1 = -1 with x0 = 0, so loops over the
    // span do not run.
    auto index = [&](float v, float origin) { return static_cast<int>(std::floor((v - origin) / vc.tileWorld)); };
    return {std::max(index(lo.x - vc.borderWorld, grid.bmin.x), 0),
            std::min(index(hi.x + vc.borderWorld, grid.bmin.x), grid.layout.tilesX - 1),
            std::max(index(lo.z - vc.borderWorld, grid.bmin.z), 0),
            std::min(index(hi.z + vc.borderWorld, grid.bmin.z), grid.layout.tilesZ - 1)};
}

// One job per tile, with the triangles whose bounds (plus the border Recast needs) touch it.
std::vector<nav::TileJob> BinTriangles(const NavMeshGeometry& geometry, const std::vector<int>& tris,
                                       const std::vector<nav::SolidShape>& solids, const TileGrid& grid,
                                       const nav::VoxelConfig& vc) {
    const int tilesX = grid.layout.tilesX, tilesZ = grid.layout.tilesZ;
    const Vector3 &bmin = grid.bmin, &bmax = grid.bmax;
    // The jobs are stored row by row at z * tilesX + x. RebuildTilesUnder marks its wanted tiles
    // with the same formula, so the two must change together.
    std::vector<nav::TileJob> jobs(static_cast<size_t>(tilesX) * tilesZ);
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) {
            nav::TileJob& j = jobs[static_cast<size_t>(z) * tilesX + x];
            j.tx = x;
            j.ty = z;
            j.bmin[0] = bmin.x + x * vc.tileWorld;
            // Tiles divide only x and z; each one spans the full height of the grid.
            j.bmin[1] = bmin.y;
            j.bmin[2] = bmin.z + z * vc.tileWorld;
            j.bmax[0] = j.bmin[0] + vc.tileWorld;
            j.bmax[1] = bmax.y;
            j.bmax[2] = j.bmin[2] + vc.tileWorld;
        }
    // Adds an item to every tile it touches, so a triangle across a tile edge lands in several
    // jobs. The member pointer picks the triangle or the solid list. Items arrive in ascending
    // order, which keeps the lists, and the keys hashed from them, the same for the same input.
    auto bin = [&](const Vector3& lo, const Vector3& hi, int item, std::vector<int> nav::TileJob::*list) {
        const TileSpan span = TilesTouching(grid, vc, lo, hi);
        for (int z = span.z0; z <= span.z1; ++z)
            for (int x = span.x0; x <= span.x1; ++x) (jobs[static_cast<size_t>(z) * tilesX + x].*list).push_back(item);
    };
    const int ntris = static_cast<int>(tris.size() / 3);
    for (int t = 0; t < ntris; ++t) {
        const Vector3& a = geometry.vertices[tris[t * 3]];
        const Vector3& b = geometry.vertices[tris[t * 3 + 1]];
        const Vector3& c = geometry.vertices[tris[t * 3 + 2]];
        bin(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), t, &nav::TileJob::triangles);
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        const nav::SolidShape& solid = solids[i];
        bin({solid.bmin[0], solid.bmin[1], solid.bmin[2]}, {solid.bmax[0], solid.bmax[1], solid.bmax[2]},
            static_cast<int>(i), &nav::TileJob::solids);
    }
    return jobs;
}

// What the tile builder needs besides the jobs.
struct TileInputs {
    // Apart from the last two, the members are references, so a TileInputs is valid only as long
    // as the objects it was made from.
    const NavMeshBuildSettings& settings;
    const nav::VoxelConfig& vc;
    const NavMeshGeometry& geometry;
    const std::vector<int>& tris;
    const std::vector<nav::SolidShape>& solids;
    const MeshLayout& layout;
    const nav::Hasher& settingsHash;
    int threads;  // 0: the machine's hardware threads
    nav::Rasterise rasterise;
};

// Every tile with triangles into result.tiles: reused from the cache when its key matches,
// else built by Recast on a pool of threads (each tile is independent).
void BuildTiles(const TileInputs& in, std::vector<nav::TileJob>& jobs, CacheFile* cached, CacheFile& result,
                NavMeshBakeReport& report) {
    // Points into the cached file by tile coordinate, so cached->tiles must not grow or shrink
    // while this map is in use.
    std::map<std::pair<int, int>, CachedTile*> reusable;
    if (cached)
        for (CachedTile& ct : cached->tiles) reusable[{ct.x, ct.z}] = &ct;
    struct Pending { nav::TileJob* job; uint64_t key; };
    std::vector<Pending> toBuild;
    for (nav::TileJob& j : jobs) {
        // A tile without triangles gets no entry in the result, so it is neither counted as built
        // nor written to the cache.
        if (j.triangles.empty()) continue;
        // Starts from a copy of the settings hash and adds the tile's place and content. Corners
        // are hashed by position, not by index, so a change elsewhere that only renumbers vertices
        // leaves this key alone.
        nav::Hasher h = in.settingsHash;
        h.Value(j.tx);
        h.Value(j.ty);
        // The bounds include the grid's full height range, so a new highest or lowest point in the
        // scene changes the key of every tile.
        h.Value(j.bmin);
        h.Value(j.bmax);
        for (int t : j.triangles)
            for (int k = 0; k < 3; ++k) h.Value(in.geometry.vertices[in.tris[t * 3 + k]]);
        for (int i : j.solids) {
            const std::vector<float>& corners = in.solids[static_cast<size_t>(i)].corners;
            // The length goes in ahead of the corners, so the same run of floats divided
            // differently among solids is hashed differently.
            h.Value(corners.size());
            h.Bytes(corners.data(), corners.size() * sizeof(float));
        }
        const uint64_t key = h.Digest();
        auto it = reusable.find({j.tx, j.ty});
        if (it != reusable.end() && it->second->key == key) {
            // Takes the data out of the cached file instead of copying it. Each coordinate has one
            // job, so no entry is taken twice.
            result.tiles.push_back(std::move(*it->second));
            ++report.tilesFromCache;
        } else {
            toBuild.push_back({&j, key});
        }
    }

    const float* verts = in.geometry.vertices.empty() ? nullptr : &in.geometry.vertices[0].x;
    const int nv = static_cast<int>(in.geometry.vertices.size());
    std::vector<nav::TileResult> built(toBuild.size());
    // Each worker claims the next index atomically and writes only built[i]. The vector has its
    // final size before any thread starts, so the results need no lock.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < toBuild.size(); i = next++)
            built[i] = nav::BuildTile(in.settings, in.vc, verts, nv, in.tris.data(), in.solids, *toBuild[i].job,
                                      in.layout.maxPolys, in.rasterise);
    };
    // hardware_concurrency may return 0, which the clamp lifts to 1, and there are never more
    // threads than tiles. With 8 hardware threads and 3 tiles the count is 3: two in the pool plus
    // the calling thread, which works too.
    int threads = in.threads > 0 ? in.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::max(1, static_cast<int>(toBuild.size())));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // Runs after the joins and in the order of toBuild, so the order of the tiles and of the
    // errors does not depend on which thread finished first.
    for (size_t i = 0; i < toBuild.size(); ++i) {
        if (!built[i].error.empty())
            LogError("NavigationSystem: tile (" + std::to_string(toBuild[i].job->tx) + ", " +
                     std::to_string(toBuild[i].job->ty) + ") failed to build: " + built[i].error);
        CachedTile ct;
        ct.x = toBuild[i].job->tx;
        ct.z = toBuild[i].job->ty;
        ct.key = toBuild[i].key;
        ct.data = std::move(built[i].data);
        result.tiles.push_back(std::move(ct));
    }
    report.tilesBuilt = static_cast<int>(toBuild.size());
}

// The Detour mesh of the tiles; null when Detour cannot make one. addFailed: a tile was refused.
std::unique_ptr<dtNavMesh, FreeNavMesh> AssembleMesh(const CacheFile& result, NavMeshBakeReport& report, bool& addFailed) {
    std::unique_ptr<dtNavMesh, FreeNavMesh> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    std::memcpy(params.orig, result.layout.origin, sizeof params.orig);
    params.tileWidth = result.layout.tileWidth;
    params.tileHeight = result.layout.tileHeight;
    params.maxTiles = result.layout.maxTiles;
    params.maxPolys = result.layout.maxPolys;
    if (!mesh || dtStatusFailed(mesh->init(&params))) return nullptr;
    addFailed = false;
    for (const CachedTile& t : result.tiles) {
        if (t.data.empty()) continue;
        // With DT_TILE_FREE_DATA Detour takes over the memory and frees it itself, so it must come
        // from dtAlloc; after a refusal it is still ours to free. Detour also writes its links
        // into this block, so working on a copy leaves result as it was for WriteCacheFile.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, t.data.data(), t.data.size());
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            addFailed = true;
            continue;
        }
        ++report.tilesWithMesh;
        // Tile data begins with Detour's header, so the polygon count can be read from our own
        // copy.
        const auto* header = reinterpret_cast<const dtMeshHeader*>(t.data.data());
        report.polygons += header->polyCount;
    }
    return mesh;
}

}  // namespace

NavMeshBakeReport NavigationSystem::Bake(const NavMeshBuildSettings& settingsIn, const NavMeshGeometry& geometry,
                                         std::string_view cacheName) {
    const auto t0 = std::chrono::steady_clock::now();
    const NavMeshBuildSettings s = Checked(settingsIn);
    const nav::VoxelConfig vc = nav::MakeVoxelConfig(s);
    NavMeshBakeReport report;
    // BakeFor sets the owner after this returns. A bake called directly therefore leaves none, and
    // removing a surface does not drop its mesh.
    m_owner = nullptr;

    std::vector<int> tris = FilterTriangles(geometry);
    report.triangles = static_cast<int>(tris.size() / 3);
    const TileGrid grid = PlanLayout(geometry, tris, vc);
    const MeshLayout& layout = grid.layout;
    report.tiles = layout.tilesX * layout.tilesZ;
    // Counted after PlanLayout, which empties tris when the grid is too large; report.triangles
    // keeps the number from before.
    const int ntrisUsed = static_cast<int>(tris.size() / 3);

    // The keys cover the input as given, so a cache hit neither cleans it up nor gathers it.
    nav::Hasher settingsHash;
    HashSettings(settingsHash, s);
    // Part of every key, so tiles baked the plain way are not reused by a bake with shortcuts, or
    // the other way round.
    settingsHash.Value(m_impl->plainBake);
    // There are two levels of key. This one covers the whole input, so an unchanged scene loads
    // without sorting triangles into tiles; BuildTiles extends settingsHash for single tiles, so a
    // changed scene can still reuse those it did not touch.
    nav::Hasher meshHash = settingsHash;
    meshHash.Bytes(&layout, sizeof layout);
    meshHash.Bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vector3));
    meshHash.Bytes(geometry.indices.data(), geometry.indices.size() * sizeof(int));
    if (!geometry.solids.empty())
        meshHash.Bytes(geometry.solids.data(), geometry.solids.size() * sizeof(NavMeshGeometry::Solid));
    const uint64_t meshKey = meshHash.Digest();

    CacheFile result;
    result.meshKey = meshKey;
    result.layout = layout;

    // The copy shipped with the content (baked at build time) when it holds exactly this
    // mesh; it is read-only, so any other geometry falls through to the per-user cache.
    if (ValidCacheName(cacheName) && !m_skipShipped) {
        const std::filesystem::path shipped = m_world.assets().Resolve("navmesh/" + std::string(cacheName) + ".navmesh");
        std::error_code ec;
        CacheFile file;
        // Only a match of the whole mesh counts here; single tiles of a shipped file that differs
        // are not picked out for reuse.
        if (!shipped.empty() && std::filesystem::is_regular_file(shipped, ec) && ReadCache(shipped, layout, file, report) &&
            file.meshKey == meshKey) {
            result.tiles = std::move(file.tiles);
            report.shippedLoaded = true;
            report.tilesFromCache = static_cast<int>(result.tiles.size());
        }
    }

    // The cache: a matching whole-mesh key means the file holds exactly this mesh.
    std::filesystem::path cachePath;
    // When this leaves cachePath empty, ReadCache returns false at once and the write further down
    // is skipped.
    if (!m_cacheDirectory.empty() && ValidCacheName(cacheName) && !report.shippedLoaded)
        cachePath = m_cacheDirectory / (std::string(cacheName) + ".navmesh");
    CacheFile cached;
    const bool haveCached = ReadCache(cachePath, layout, cached, report);

    // A whole-mesh match takes over every tile without comparing them singly. If only the layout
    // matches, the branch below passes the file to BuildTiles, which compares tile by tile.
    if (haveCached && cached.meshKey == meshKey) {
        result.tiles = std::move(cached.tiles);
        report.cacheLoaded = true;
        report.tilesFromCache = static_cast<int>(result.tiles.size());
    } else if (!report.shippedLoaded && ntrisUsed > 0) {
        // Exactly coplanar only: a hair of height could move a span's top by a voxel.
        if (!m_impl->plainBake) report.trianglesHidden = nav::RemoveHiddenFlats(geometry, tris, 1e-4f);
        // Reads the geometry and not tris, so a triangle that RemoveHiddenFlats took out of tris
        // still belongs to its solid.
        const std::vector<nav::SolidShape> solids = CopySolids(geometry);
        std::vector<nav::TileJob> jobs = BinTriangles(geometry, tris, solids, grid, vc);
        BuildTiles({s, vc, geometry, tris, solids, layout, settingsHash, m_bakeThreads,
                    m_impl->plainBake ? nav::Rasterise::EveryTriangle : nav::Rasterise::Shortcuts},
                   jobs, haveCached ? &cached : nullptr, result, report);
    }

    bool addFailed = false;
    std::unique_ptr<dtNavMesh, FreeNavMesh> mesh = AssembleMesh(result, report, addFailed);
    if (!mesh) {
        LogError("NavigationSystem: could not create the navigation mesh");
        m_impl->DropMesh();
        return report;
    }
    if (addFailed && report.shippedLoaded) {
        LogWarning("NavigationSystem: the shipped navigation mesh for '" + std::string(cacheName) +
                   "' holds tiles Detour refuses; baking instead");
        // The nested bake would otherwise load the same shipped file, be refused again and never
        // end. The flag is reset afterwards, so later bakes may try shipped files.
        m_skipShipped = true;
        NavMeshBakeReport again = Bake(s, geometry, cacheName);
        m_skipShipped = false;
        again.cacheRejected = true;
        return again;
    }
    if (addFailed && (report.tilesFromCache > 0)) {
        // A cached tile Detour refuses means the cache cannot be trusted at all: start over
        // without it (the rebuild rewrites the file).
        LogWarning("NavigationSystem: the navigation cache " + cachePath.string() +
                   " holds tiles Detour refuses; rebuilding");
        std::error_code ec;
        std::filesystem::remove(cachePath, ec);
        NavMeshBakeReport again = Bake(s, geometry, cacheName);
        again.cacheRejected = true;
        return again;
    }

    // Writes only after a build. Tiles taken over whole need no rewrite, and geometry without
    // usable triangles leaves an existing file alone.
    if (!cachePath.empty() && !report.cacheLoaded && !report.shippedLoaded && ntrisUsed > 0) {
        std::string error;
        if (nav::WriteCacheFile(cachePath, result, error)) report.cacheWritten = true;
        else LogWarning("NavigationSystem: could not write the navigation cache: " + error);
    }

    // Carving bakes single tiles into this mesh later, so the settings, grid bounds and layout are
    // stored together with it. After an early return above for a mesh that could not be created,
    // they are not updated.
    m_settings = s;
    m_impl->InstallMesh(std::move(mesh));
    m_impl->gridValid = m_impl->mesh != nullptr;
    m_impl->gridMin = grid.bmin;
    m_impl->gridMax = grid.bmax;
    m_impl->layout = layout;
    // The new mesh holds no carving: every obstacle is cut in again in the next step.
    for (NavMeshObstacle* o : m_impl->obstacles) o->m_carved = o->m_seen = false;
    // Boxes still waiting to be given back were cut from the old mesh; the new one has no such
    // holes.
    m_impl->uncarve.clear();
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m_lastBake = report;
    if (report.polygons == 0)
        LogWarning("NavigationSystem: no walkable geometry" +
                   (cacheName.empty() ? std::string() : " in '" + std::string(cacheName) + "'") +
                   "; the navigation mesh is empty");
    else
        Log("NavigationSystem: navigation mesh " +
            (cacheName.empty() ? std::string() : "for '" + std::string(cacheName) + "' ") + "ready: " +
            std::to_string(report.polygons) + " polygons in " + std::to_string(report.tilesWithMesh) + " tiles (" +
            std::to_string(report.tilesBuilt) + " built, " + std::to_string(report.tilesFromCache) +
            (report.shippedLoaded ? " from the shipped content)" : " from cache)"));
    return report;
}

void NavigationSystem::BakeFor(NavMeshSurface& surface) {
    const std::string& sceneName = surface.gameObject().scene().name();
    Bake(surface.settings(), surface.useCache ? std::string_view(sceneName) : std::string_view());
    // Must follow Bake, which resets the owner.
    m_owner = &surface;
    surface.m_baked = true;
}

void NavigationSystem::SurfaceRemoved(NavMeshSurface& surface) {
    // A surface whose mesh was since replaced by another surface's bake no longer owns anything,
    // so removing it leaves the mesh in place.
    if (m_owner == &surface) Clear();
}

void NavigationSystem::OnSceneActivated(Scene& scene) {
    for (const auto& go : scene.objects()) {
        if (!go->IsAlive() || !go->activeInHierarchy()) continue;
        // The first live, active and enabled surface in the scene's object order bakes and ends
        // the search. Further surfaces find an owner in their Start and do not bake.
        if (auto* surface = go->GetComponent<NavMeshSurface>(); surface && surface->enabled()) {
            BakeFor(*surface);
            return;
        }
    }
}

void NavigationSystem::OnComponentDestroyed(Component& component) {
    if (auto* agent = dynamic_cast<NavMeshAgent*>(&component)) m_impl->Unregister(*agent);
    if (auto* surface = dynamic_cast<NavMeshSurface*>(&component)) SurfaceRemoved(*surface);
    if (auto* obstacle = dynamic_cast<NavMeshObstacle*>(&component)) ObstacleRemoved(*obstacle);
}

// Carving goes first, so the agents take this step on the rebuilt mesh. The list of boxes to give
// back is tested as well, because the last obstacle may be gone while its hole is still in the
// mesh.
void NavigationSystem::AnimationStep(float deltaTime) {
    // Without obstacles nothing here runs, so a world without them steps as it always did.
    if (!m_impl->obstacles.empty() || !m_impl->uncarve.empty()) UpdateCarving();
    m_impl->Step(deltaTime);
}

// ------------------------------------------------------------------------------------------
// Carving

namespace {

// The obstacle's box in world space: centre, half sizes and rotation.
struct WorldBox { Vector3 center, half; Quaternion rotation; };

// The centre uses the signed scale, so a mirrored object keeps its box on the mirrored side, while
// the half sizes use absolute values. With scale -3 on an axis, center 1 moves to -3 and size 2
// gives a half size of 3.
WorldBox BoxOf(const NavMeshObstacle& o) {
    const Transform& t = o.transform();
    const Vector3 scale = glm::abs(t.lossyScale());
    WorldBox b;
    b.rotation = t.rotation();
    b.center = t.position() + b.rotation * (o.center * t.lossyScale());
    b.half = glm::abs(o.size) * scale * 0.5f;
    return b;
}

// Each column of the matrix is the world direction of one box axis; the absolute parts add up to
// the extent. A box of half sizes 1 turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along
// x and z and 1 along y.
std::pair<Vector3, Vector3> BoundsOf(const WorldBox& b) {
    const glm::mat3 r = glm::mat3_cast(b.rotation);
    Vector3 extent(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(r[axis]) * b.half[axis];
    return {b.center - extent, b.center + extent};
}

}  // namespace

void NavigationSystem::ObstacleAdded(NavMeshObstacle& obstacle) {
    // A second call must not add the pointer again, or the obstacle would be processed twice in
    // each step.
    if (obstacle.m_registered) return;
    obstacle.m_registered = true;
    obstacle.m_carved = obstacle.m_seen = false;
    m_impl->obstacles.push_back(&obstacle);
}

void NavigationSystem::ObstacleRemoved(NavMeshObstacle& obstacle) {
    if (!obstacle.m_registered) return;
    obstacle.m_registered = false;
    auto& list = m_impl->obstacles;
    list.erase(std::remove(list.begin(), list.end(), &obstacle), list.end());
    // The bounds are copied because the obstacle may no longer exist when the next UpdateCarving
    // rebuilds the tiles and closes the hole.
    if (obstacle.m_carved) m_impl->uncarve.emplace_back(obstacle.m_carvedMin, obstacle.m_carvedMax);
    obstacle.m_carved = obstacle.m_seen = false;
}

void NavigationSystem::UpdateCarving() {
    Impl& im = *m_impl;
    if (!im.mesh || !im.gridValid) return;
    std::vector<std::pair<Vector3, Vector3>> dirty = std::move(im.uncarve);
    // The standard leaves a moved-from vector in an unspecified state, so it is cleared
    // explicitly.
    im.uncarve.clear();
    for (NavMeshObstacle* o : im.obstacles) {
        if (!o->carving || !o->isActiveAndEnabled()) {
            if (o->m_carved) dirty.emplace_back(o->m_carvedMin, o->m_carvedMax);
            // Clearing m_seen as well makes the obstacle count as new when carving is turned on
            // again, so it is cut in at once.
            o->m_carved = o->m_seen = false;
            continue;
        }
        const auto [lo, hi] = BoundsOf(BoxOf(*o));
        // Must be read before m_seen is set below. A new obstacle is cut in immediately; later
        // changes wait for two equal steps. A carved crate pushed from x = 0 through 1 to 2 keeps
        // its hole at 0 while it moves, and the first step that finds it at 2 again moves the hole
        // there.
        const bool first = !o->m_carved && !o->m_seen;
        // The comparison is exact, so even a tiny change of the bounds counts as moving.
        const bool still = o->m_seen && lo == o->m_seenMin && hi == o->m_seenMax;
        o->m_seen = true;
        o->m_seenMin = lo;
        o->m_seenMax = hi;
        // Covers the obstacle that has not moved and the one that came back to where it was cut
        // in; neither needs a rebuild.
        if (o->m_carved && lo == o->m_carvedMin && hi == o->m_carvedMax) continue;
        // A moving obstacle is cut in once it holds still, not in every frame it moves.
        if (!first && !still) continue;
        // The old box and the new one are both marked, since one hole has to close and the other
        // to open.
        if (o->m_carved) dirty.emplace_back(o->m_carvedMin, o->m_carvedMax);
        dirty.emplace_back(lo, hi);
        o->m_carved = true;
        o->m_carvedMin = lo;
        o->m_carvedMax = hi;
    }
    if (!dirty.empty()) RebuildTilesUnder(dirty);
}

void NavigationSystem::RebuildTilesUnder(const std::vector<std::pair<Vector3, Vector3>>& boxes) {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& im = *m_impl;
    const NavMeshBuildSettings& s = m_settings;
    const nav::VoxelConfig vc = nav::MakeVoxelConfig(s);
    // The grid is restored from the bake and not planned anew, because rebuilt tiles must keep the
    // coordinates and edges of the tiles around them.
    TileGrid grid;
    grid.bmin = im.gridMin;
    grid.bmax = im.gridMax;
    grid.layout = im.layout;

    // The tiles whose content (with Recast's border) a box can change.
    std::vector<char> wanted(static_cast<size_t>(grid.layout.tilesX) * grid.layout.tilesZ, 0);
    for (const auto& [lo, hi] : boxes) {
        const TileSpan span = TilesTouching(grid, vc, lo, hi);
        for (int z = span.z0; z <= span.z1; ++z)
            for (int x = span.x0; x <= span.x1; ++x) wanted[static_cast<size_t>(z) * grid.layout.tilesX + x] = 1;
    }

    // The geometry as the bake saw it, plus every carved obstacle as a solid box.
    NavMeshGeometry geometry;
    m_source->Collect(m_world, s, geometry);
    std::vector<WorldBox> carvedBoxes;
    for (NavMeshObstacle* o : im.obstacles) {
        // Every carved obstacle is added, not just the changed ones, since a rebuilt tile may also
        // hold the box of an obstacle that stayed put.
        if (!o->m_carved) continue;
        const WorldBox b = BoxOf(*o);
        geometry.AddBox(b.center, b.half, b.rotation);
        carvedBoxes.push_back(b);
        // The tiles' voxels must reach over the box, or Recast clips it away.
        grid.bmax.y = std::max(grid.bmax.y, BoundsOf(b).second.y + s.agentHeight);
    }
    std::vector<int> tris = FilterTriangles(geometry);
    if (!im.plainBake) nav::RemoveHiddenFlats(geometry, tris, 1e-4f);
    const std::vector<nav::SolidShape> solids = CopySolids(geometry);
    // All tiles are binned first, because wanted is indexed by the position in the full list; only
    // then are the marked jobs moved out.
    std::vector<nav::TileJob> all = BinTriangles(geometry, tris, solids, grid, vc);
    std::vector<nav::TileJob> jobs;
    for (size_t i = 0; i < all.size(); ++i)
        if (wanted[i]) jobs.push_back(std::move(all[i]));

    // BuildTiles needs a hash to make keys from, but with no cached file passed they are compared
    // with nothing. The result is not written to disk either, so cache files hold the mesh without
    // obstacles.
    nav::Hasher settingsHash;
    HashSettings(settingsHash, s);
    CacheFile result;
    NavMeshBakeReport built;
    BuildTiles({s, vc, geometry, tris, solids, grid.layout, settingsHash, m_bakeThreads,
                im.plainBake ? nav::Rasterise::EveryTriangle : nav::Rasterise::Shortcuts},
               jobs, nullptr, result, built);

    // Swap the tiles: the old ones go first, also where nothing walkable is left.
    for (const nav::TileJob& j : jobs) {
        // Detour allows several layers at one grid position, hence the array. Each tile was added
        // with DT_TILE_FREE_DATA, so removeTile frees its memory and needs no output pointers.
        const dtMeshTile* old[8];
        const int n = im.mesh->getTilesAt(j.tx, j.ty, old, 8);
        for (int k = 0; k < n; ++k) im.mesh->removeTile(im.mesh->getTileRef(old[k]), nullptr, nullptr);
    }
    for (const CachedTile& t : result.tiles) {
        if (t.data.empty()) continue;
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, t.data.data(), t.data.size());
        dtTileRef ref = 0;
        if (dtStatusFailed(im.mesh->addTile(data, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, &ref))) {
            dtFree(data);
            LogError("NavigationSystem: tile (" + std::to_string(t.x) + ", " + std::to_string(t.z) +
                     ") rebuilt around an obstacle was refused; it is left out");
            continue;
        }
        // An obstacle's top would bake as a walkable island, where an agent caught inside the
        // box could be re-placed; its polygons get no flags, so no query or agent uses them.
        const dtMeshTile* tile = im.mesh->getTileByRef(ref);
        // A polygon's reference is the tile's base reference with the polygon index in its lowest
        // bits.
        const dtPolyRef base = im.mesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            Vector3 c(0);
            for (int k = 0; k < poly.vertCount; ++k) c += FromDetourPoint(&tile->verts[poly.verts[k] * 3]);
            c /= static_cast<float>(std::max<int>(poly.vertCount, 1));
            for (const WorldBox& b : carvedBoxes) {
                // Turns the polygon's centre into the box's own frame, where the test is a plain
                // range check. The range goes from the bottom of the box to agentHeight above its
                // top: with half height 0.5 and agentHeight 2, local heights between -0.5 and 2.5
                // are hit, which includes the top face at 0.5.
                const Vector3 local = glm::inverse(b.rotation) * (c - b.center);
                if (std::fabs(local.x) < b.half.x && std::fabs(local.z) < b.half.z && local.y > -b.half.y &&
                    local.y < b.half.y + s.agentHeight) {
                    im.mesh->setPolyFlags(base | static_cast<dtPolyRef>(p), 0);
                    break;
                }
            }
        }
    }
    // Polygon references into the swapped tiles are stale: the crowd is made anew, with every
    // agent re-placed where it stands and sent on to its destination.
    ++im.bakeGeneration;
    // The capacity never shrinks here and leaves room for twice the agents: 30 agents with a
    // capacity of 50 give 60.
    im.RebuildCrowd(std::max(im.crowdCapacity, static_cast<int>(im.agents.size()) * 2));

    Log("NavigationSystem: rebuilt " + std::to_string(jobs.size()) + " navigation tiles around " +
        std::to_string(carvedBoxes.size()) + " obstacles");
    // Only this counter adds up over time; the other fields describe the latest rebuild.
    ++m_lastCarve.carves;
    m_lastCarve.tilesBuilt = static_cast<int>(jobs.size());
    m_lastCarve.obstacles = static_cast<int>(carvedBoxes.size());
    m_lastCarve.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes effect at the next bake or tile rebuild; the installed mesh stays as it is.
void nav::SetPlainBake(NavigationSystem& system, bool plain) { system.impl().plainBake = plain; }

// ------------------------------------------------------------------------------------------
// Queries

dtQueryFilter NavigationSystem::Impl::MaskFilter(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

// Detour reports success even when the box holds no matching polygon and then leaves ref at 0, so
// both are tested. onMesh is written only on success.
bool NavigationSystem::Impl::Nearest(const Vector3& p, const Vector3& halfExtents, const dtQueryFilter& filter,
                                     dtPolyRef& ref, Vector3& onMesh) const {
    ref = 0;
    if (!query) return false;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(DetourPoint(p), DetourPoint(halfExtents), &filter, &ref, nearest)) ||
        ref == 0)
        return false;
    onMesh = FromDetourPoint(nearest);
    return true;
}

std::optional<NavMeshHit> NavigationSystem::SamplePosition(const Vector3& point, float maxDistance, int areaMask) const {
    if (!m_impl->query || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) ||
        !std::isfinite(maxDistance) || maxDistance < 0)
        return std::nullopt;
    const dtQueryFilter filter = Impl::MaskFilter(areaMask);
    dtPolyRef ref = 0;
    Vector3 q;
    // Detour's nearest search is a box; the answer must also lie within the sphere.
    const float r = std::max(maxDistance, 1e-4f);
    // The search box has a tiny minimum size, so a maxDistance of 0 still finds a point that lies
    // on the mesh.
    if (!m_impl->Nearest(point, Vector3(r), filter, ref, q)) return std::nullopt;
    const float d = Vec::Distance(point, q);
    // With maxDistance 2, a mesh point offset by 1.5 along both x and z is inside the box but 2.12
    // m away, so it is refused. The small tolerance absorbs rounding.
    if (d > maxDistance + 1e-5f) return std::nullopt;
    NavMeshHit hit;
    hit.position = q;
    hit.distance = d;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // Area 0 gives 1, the value of NavMesh::WalkableArea.
    if (dtStatusSucceed(m_impl->mesh->getTileAndPolyByRef(ref, &tile, &poly))) hit.mask = 1 << poly->getArea();
    return hit;
}

bool NavigationSystem::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const {
    // Cleared first, so each early return below leaves an invalid, empty path.
    path.Clear();
    dtNavMeshQuery* q = m_impl->query.get();
    if (!q) return false;
    const dtQueryFilter filter = Impl::MaskFilter(areaMask);
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!m_impl->Nearest(from, kTargetExtents, filter, startRef, start) ||
        !m_impl->Nearest(to, kTargetExtents, filter, endRef, end))
        return false;
    static constexpr int kMaxPolys = 4096;
    // Reused per thread: a query then costs no allocation.
    thread_local std::vector<dtPolyRef> polys(kMaxPolys);
    thread_local std::vector<float> straight(static_cast<size_t>(kMaxPolys) * 3);
    int npolys = 0;
    const dtStatus status =
        q->findPath(startRef, endRef, DetourPoint(start), DetourPoint(end), &filter, polys.data(), &npolys, kMaxPolys);
    if (dtStatusFailed(status) || npolys == 0) return false;
    Vector3 goal = end;
    // When the end cannot be reached, Detour returns the way to the polygon it found closest to
    // it, so a last polygon other than endRef marks a partial path.
    const bool partial = polys[npolys - 1] != endRef;
    if (partial) {
        float c[3];
        // The end lies outside the polygons found, so the path is aimed at the point of the last
        // polygon closest to it.
        if (dtStatusFailed(q->closestPointOnPoly(polys[npolys - 1], DetourPoint(end), c, nullptr))) return false;
        goal = FromDetourPoint(c);
    }
    int ncorners = 0;
    // Pulls the polygon chain tight into corner points. Flags and polygon references per corner
    // are not needed, so null is passed for both, and kMaxPolys also limits the number of corners.
    if (dtStatusFailed(q->findStraightPath(DetourPoint(start), DetourPoint(goal), polys.data(), npolys,
                                           straight.data(), nullptr, nullptr, &ncorners, kMaxPolys)))
        return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(FromDetourPoint(&straight[static_cast<size_t>(i) * 3]));
    path.status = partial || dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavMeshPathStatus::PathPartial
                                                                        : NavMeshPathStatus::PathComplete;
    return true;
}

// Walks the detail triangles of every tile, which follow the ground more closely than the polygons
// themselves. Polygon flags are not tested, so the polygons that carving closed to queries are
// part of the output too.
NavMeshTriangulation NavigationSystem::Triangulate() const {
    NavMeshTriangulation out;
    const dtNavMesh* mesh = m_impl->mesh.get();
    if (!mesh) return out;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // getMaxTiles counts slots, not loaded tiles, and an unused slot has no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are links without a surface, so they have no triangles to add.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            const dtPolyDetail& pd = tile->detailMeshes[p];
            for (int t = 0; t < pd.triCount; ++t) {
                // A detail triangle takes four bytes: three vertex numbers and one byte of edge
                // flags, which is not read here.
                const unsigned char* tri = &tile->detailTris[(pd.triBase + t) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Numbers below vertCount mean the polygon's own vertices, higher ones its
                    // extra detail vertices. In a polygon of 5 vertices, 3 is its fourth vertex
                    // and 7 is detail vertex vertBase + 2.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                    // Each corner gets a vertex of its own, so the indices simply run 0, 1, 2 and
                    // so on, and no vertex is shared between triangles.
                    out.indices.push_back(static_cast<int>(out.vertices.size()));
                    out.vertices.push_back(FromDetourPoint(v));
                }
            }
        }
    }
    return out;
}

}  // namespace sky
