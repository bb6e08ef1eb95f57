#include "platform/navigation/detail/TileBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace sky::nav {

namespace {

struct Context final : rcContext {
    Context() : rcContext(true) {}
    std::string errors;
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

struct FreeHf { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct FreeChf { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct FreeCset { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct FreePmesh { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct FreeDmesh { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

TileResult Fail(Context& ctx, const char* stage) {
    TileResult r;
    r.error = std::string(stage) + (ctx.errors.empty() ? "" : ": " + ctx.errors);
    return r;
}

}  // namespace

VoxelConfig MakeVoxelConfig(const NavMeshBuildSettings& s) {
    VoxelConfig v;
    v.cs = s.cellSize;
    v.ch = s.cellHeight;
    v.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / v.ch));
    v.walkableClimb = static_cast<int>(std::floor(s.stepHeight / v.ch));
    v.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / v.cs));
    v.borderSize = v.walkableRadius + 3;
    v.tileSize = s.tileSize;
    v.tileWorld = static_cast<float>(s.tileSize) * v.cs;
    v.borderWorld = static_cast<float>(v.borderSize) * v.cs;
    v.minRegionCells = std::max(0, static_cast<int>(s.minRegionArea / (v.cs * v.cs)));
    // Regions this small merge into a neighbour rather than stay separate (Recast's usual 20x20).
    v.mergeRegionCells = 400;
    return v;
}

TileResult BuildTile(const NavMeshBuildSettings& s, const VoxelConfig& vc, const float* verts, int vertexCount,
                     const int* tris, const TileJob& job, int maxPolysPerTile) {
    Context ctx;
    rcConfig cfg{};
    cfg.cs = vc.cs;
    cfg.ch = vc.ch;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = vc.walkableHeight;
    cfg.walkableClimb = vc.walkableClimb;
    cfg.walkableRadius = vc.walkableRadius;
    cfg.maxEdgeLen = static_cast<int>(12.0f / vc.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = vc.minRegionCells;
    cfg.mergeRegionArea = vc.mergeRegionCells;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = vc.tileSize;
    cfg.borderSize = vc.borderSize;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = vc.cs * 6.0f;
    cfg.detailSampleMaxError = vc.ch * 1.0f;
    std::memcpy(cfg.bmin, job.bmin, sizeof cfg.bmin);
    std::memcpy(cfg.bmax, job.bmax, sizeof cfg.bmax);
    cfg.bmin[0] -= vc.borderWorld;
    cfg.bmin[2] -= vc.borderWorld;
    cfg.bmax[0] += vc.borderWorld;
    cfg.bmax[2] += vc.borderWorld;

    std::unique_ptr<rcHeightfield, FreeHf> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(ctx, "heightfield");

    // The tile's triangles as their own index list, so Recast marks and rasterises only them.
    const int nt = static_cast<int>(job.triangles.size());
    std::vector<int> local(static_cast<size_t>(nt) * 3);
    for (int i = 0; i < nt; ++i)
        for (int k = 0; k < 3; ++k) local[static_cast<size_t>(i) * 3 + k] = tris[job.triangles[i] * 3 + k];
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vertexCount, local.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, vertexCount, local.data(), areas.data(), nt, *solid, cfg.walkableClimb))
        return Fail(ctx, "rasterise");

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // A tenth of the bake, and mostly redundant with the erosion below, but it keeps agents one
    // cell further from every roof edge than erosion alone, and rooftop fights are tuned so.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeChf> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(ctx, "compact heightfield");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(ctx, "erode");
    // Watershed regions. Layer regions would save a sixth of the bake and path as well, but
    // they cut streets and roofs into other polygons, agents' corridors follow the polygons,
    // and the fights and routes played on this mesh then go differently.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(ctx, "distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return Fail(ctx, "regions");

    std::unique_ptr<rcContourSet, FreeCset> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail(ctx, "contours");
    if (cset->nconts == 0) return {};

    std::unique_ptr<rcPolyMesh, FreePmesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return Fail(ctx, "polygons");
    std::unique_ptr<rcPolyMeshDetail, FreeDmesh> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(ctx, "detail mesh");
    if (pmesh->nverts == 0 || pmesh->npolys == 0) return {};
    if (pmesh->nverts >= 0xffff) return Fail(ctx, "too many vertices in one tile (lower tileSize)");
    if (pmesh->npolys > maxPolysPerTile) return Fail(ctx, "too many polygons in one tile (lower tileSize)");

    // Every walkable polygon is area 0 ("Walkable"); a polygon's flags are its area's bit, so
    // an area mask is a Detour include-flags filter.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->areas[i] = 0;
        pmesh->flags[i] = 1;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.stepHeight;
    params.tileX = job.tx;
    params.tileY = job.ty;
    params.tileLayer = 0;
    std::memcpy(params.bmin, pmesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, pmesh->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return Fail(ctx, "Detour tile data");
    TileResult r;
    r.data.assign(navData, navData + navDataSize);
    r.polygons = pmesh->npolys;
    dtFree(navData);
    return r;
}

}  // namespace sky::nav
