#include "platform/navigation/detail/TileBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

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

// A horizontal, axis-aligned rectangle drawn as two triangles in a row (a floor's top or
// bottom), when it covers the whole heightfield with a cell to spare on every side.
struct CoverRect {
    float y = 0;
    unsigned char area = RC_NULL_AREA;
};

bool FindCoverRect(const float* verts, const int* tri, const unsigned char* areas, const rcHeightfield& hf, CoverRect& out) {
    if (areas[0] != areas[1]) return false;
    const float y = verts[tri[0] * 3 + 1];
    float x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
    for (int k = 0; k < 6; ++k) {
        const float* v = &verts[tri[k] * 3];
        if (v[1] != y) return false;
        x0 = std::min(x0, v[0]);
        x1 = std::max(x1, v[0]);
        z0 = std::min(z0, v[2]);
        z1 = std::max(z1, v[2]);
    }
    const float cs = hf.cs;
    if (!(x0 < hf.bmin[0] - cs && z0 < hf.bmin[2] - cs && x1 > hf.bmin[0] + static_cast<float>(hf.width + 1) * cs &&
          z1 > hf.bmin[2] + static_cast<float>(hf.height + 1) * cs))
        return false;
    // Each triangle is three corners of the rectangle, and the corner one leaves out is the
    // one opposite the corner the other leaves out: the two halves of one diagonal.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        bool has[4] = {};
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[tri[t * 3 + k] * 3];
            if ((v[0] != x0 && v[0] != x1) || (v[2] != z0 && v[2] != z1)) return false;
            has[(v[0] == x1 ? 1 : 0) + (v[2] == z1 ? 2 : 0)] = true;
        }
        int n = 0;
        for (int c = 0; c < 4; ++c)
            if (has[c]) ++n;
            else missing[t] = c;
        if (n != 3) return false;
    }
    if (missing[0] + missing[1] != 3) return false;
    out.y = y;
    out.area = areas[0];
    return true;
}

// A span from sy0 to sy1 metres above the heightfield's bottom (already clipped to it), snapped
// to voxels as Recast snaps a triangle's: the bottom down, the top up, at least one voxel.
struct VoxelSpan {
    unsigned short smin, smax;
};
VoxelSpan SnapSpan(float sy0, float sy1, float ich) {
    const int smin = std::clamp(static_cast<int>(std::floor(sy0 * ich)), 0, RC_SPAN_MAX_HEIGHT);
    const int smax = std::clamp(static_cast<int>(std::ceil(sy1 * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
    return {static_cast<unsigned short>(smin), static_cast<unsigned short>(smax)};
}

// rcAddSpan's result without the call into Recast and a fresh span per column (the bake adds
// one to every column of a tile for the ground, and again for each solid filled). Recast folds
// into the new span every span it overlaps or touches, bottom up: the extent grows to cover
// each, and a span whose top lies within mergeThreshold of the grown top lends its area when
// larger; the folded spans go back on the heightfield's free list. Here the lowest folded span
// takes the merged extent and area in place, and a span that touches nothing is taken from the
// free list, refilled from a new pool exactly as Recast refills it (pools on hf.pools, which
// rcFreeHeightField frees), and linked where Recast links it. The columns hold the same spans,
// heights and areas in the same order; only which memory holds a span can differ, and nothing
// reads that. False when a pool cannot be allocated. Inlined: it runs once or twice for every
// column of every tile, and the call would cost a fifth of it.
[[gnu::always_inline]] inline bool AddSpan(rcHeightfield& hf, int x, int z, unsigned smin, unsigned smax, unsigned char area,
                                           int mergeThreshold) {
    rcSpan** link = &hf.spans[static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(hf.width)];
    while (*link && (*link)->smax < smin) link = &(*link)->next;
    rcSpan* const kept = *link;
    if (!kept || kept->smin > smax) {
        if (!hf.freelist || !hf.freelist->next) {
            auto* pool = static_cast<rcSpanPool*>(rcAlloc(sizeof(rcSpanPool), RC_ALLOC_PERM));
            if (!pool) return false;
            pool->next = hf.pools;
            hf.pools = pool;
            rcSpan* freelist = hf.freelist;
            for (int i = RC_SPANS_PER_POOL - 1; i >= 0; --i) {
                pool->items[i].next = freelist;
                freelist = &pool->items[i];
            }
            hf.freelist = freelist;
        }
        rcSpan* const s = hf.freelist;
        hf.freelist = s->next;
        s->smin = smin;
        s->smax = smax;
        s->area = area;
        s->next = kept;
        *link = s;
        return true;
    }
    unsigned lo = smin, hi = smax, a = area;
    rcSpan* cur = kept;
    while (cur && cur->smin <= hi) {
        lo = std::min<unsigned>(lo, cur->smin);
        hi = std::max<unsigned>(hi, cur->smax);
        if (std::abs(static_cast<int>(hi) - static_cast<int>(cur->smax)) <= mergeThreshold) a = std::max<unsigned>(a, cur->area);
        rcSpan* const next = cur->next;
        if (cur != kept) {
            cur->next = hf.freelist;
            hf.freelist = cur;
        }
        cur = next;
    }
    kept->smin = lo;
    kept->smax = hi;
    kept->area = a;
    kept->next = cur;
    return true;
}

// The spans of the tile's triangles, in their order (where two spans of a column meet, which
// came first can decide the merged span's area). Two kinds of input skip Recast's clipping of
// a triangle against every cell and still leave the very spans it would:
//  - a rectangle covering the heightfield (the ground under a tile) gives every cell the same
//    one-voxel span, added here cell by cell;
//  - an unwalkable flat face at the very bottom of the heightfield (the underside of the
//    ground) is left out when no walkable face comes within a step and a voxel of it: its
//    spans then lie under everything else with no room to stand in between, and no filter
//    or later stage reads them (the lowest span's bottom only bounds the open space under
//    it, where nothing can stand).
bool RasteriseTile(rcContext& ctx, const float* verts, int vertexCount, const std::vector<int>& tris,
                   const std::vector<unsigned char>& areas, rcHeightfield& hf, int walkableClimb, Rasterise path) {
    const int nt = static_cast<int>(areas.size());
    if (path == Rasterise::EveryTriangle)
        return rcRasterizeTriangles(&ctx, verts, vertexCount, tris.data(), areas.data(), nt, hf, walkableClimb);
    auto y = [&](int t, int k) { return verts[tris[static_cast<size_t>(t) * 3 + k] * 3 + 1]; };
    float lowestWalkable = INFINITY;
    for (int i = 0; i < nt; ++i)
        if (areas[static_cast<size_t>(i)] != RC_NULL_AREA)
            for (int k = 0; k < 3; ++k) lowestWalkable = std::min(lowestWalkable, y(i, k));
    const bool bottomIsInert = lowestWalkable >= hf.bmin[1] + static_cast<float>(walkableClimb + 2) * hf.ch;
    auto isInertBottom = [&](int t) {
        return bottomIsInert && areas[static_cast<size_t>(t)] == RC_NULL_AREA && y(t, 0) == hf.bmin[1] &&
               y(t, 1) == hf.bmin[1] && y(t, 2) == hf.bmin[1];
    };

    const float ich = 1.0f / hf.ch;
    const float by = hf.bmax[1] - hf.bmin[1];
    int from = 0;  // the first triangle not yet rasterised
    auto flush = [&](int end) {
        return end == from || rcRasterizeTriangles(&ctx, verts, vertexCount, &tris[static_cast<size_t>(from) * 3],
                                                   &areas[static_cast<size_t>(from)], end - from, hf, walkableClimb);
    };
    for (int i = 0; i < nt; ++i) {
        CoverRect rect;
        if (isInertBottom(i)) {
            if (!flush(i)) return false;
            from = i + 1;
        } else if (i + 1 < nt && FindCoverRect(verts, &tris[static_cast<size_t>(i) * 3], &areas[static_cast<size_t>(i)], hf, rect)) {
            if (!flush(i)) return false;
            from = i + 2;
            ++i;
            const float sy = rect.y - hf.bmin[1];
            if (sy < 0.0f || sy > by) continue;
            const VoxelSpan span = SnapSpan(sy, sy, ich);
            for (int z = 0; z < hf.height; ++z)
                for (int x = 0; x < hf.width; ++x)
                    if (!AddSpan(hf, x, z, span.smin, span.smax, rect.area, walkableClimb)) {
                        ctx.log(RC_LOG_ERROR, "out of memory for spans");
                        return false;
                    }
        }
    }
    return flush(nt);
}

// A solid's face as the vertical lines through it see it: the line through (x, z) meets it
// where u = (x - ax, z - az) . du and v = (x - ax, z - az) . dv are both >= 0 with u + v <= 1,
// at height y0 + u * dyu + v * dyv. A flat face keeps its height exactly (dyu = dyv = 0), so a
// flat roof's fill ends in the very voxel its rasterised span does.
struct FaceSeenFromAbove {
    float ax, az, dux, duz, dvx, dvz;
    float y0, dyu, dyv;
};

// False for a face standing on edge: no vertical line enters or leaves through it.
bool SeeFromAbove(const float* a, const float* b, const float* c, FaceSeenFromAbove& f) {
    const float e1x = b[0] - a[0], e1z = b[2] - a[2], e2x = c[0] - a[0], e2z = c[2] - a[2];
    const float det = e1x * e2z - e2x * e1z;
    if (std::fabs(det) < 1e-9f) return false;
    const float inv = 1.0f / det;
    f.dux = e2z * inv;
    f.duz = -e2x * inv;
    f.dvx = -e1z * inv;
    f.dvz = e1x * inv;
    f.ax = a[0];
    f.az = a[2];
    f.y0 = a[1];
    const bool flat = a[1] == b[1] && a[1] == c[1];
    f.dyu = flat ? 0.0f : b[1] - a[1];
    f.dyv = flat ? 0.0f : c[1] - a[1];
    return true;
}

// Fills each solid: in every column whose centre lies inside its footprint, one unwalkable span
// from where the vertical line through the centre enters the solid to where it leaves. Added
// after every triangle, so Recast's merge folds everything inside into it (the floor under a
// building, the solid's own underside) and the merged span keeps the area of what lies at its
// top, the roof's, whichever order the other spans came in. Columns at the edge whose centres
// lie outside are already covered from bottom to top by the walls' own spans.
// The shortcut path adds spans through AddSpan and snaps a span once for as long as the line's
// ends keep their heights (every column of an unturned box, of a flat roof over a flat
// bottom); the plain path adds every span through rcAddSpan.
bool FillSolids(rcContext& ctx, const std::vector<SolidShape>& solids, const std::vector<int>& which, rcHeightfield& hf,
                int walkableClimb, Rasterise path) {
    const float cs = hf.cs, ich = 1.0f / hf.ch;
    const float by = hf.bmax[1] - hf.bmin[1];
    const bool inPlace = path == Rasterise::Shortcuts;
    std::vector<FaceSeenFromAbove> faces;
    for (int index : which) {
        const SolidShape& solid = solids[static_cast<size_t>(index)];
        // Columns x whose centres bmin + (x + 0.5) * cs lie within the solid's bounds.
        const int x0 = std::max(0, static_cast<int>(std::ceil((solid.bmin[0] - hf.bmin[0]) / cs - 0.5f)));
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((solid.bmax[0] - hf.bmin[0]) / cs - 0.5f)));
        const int z0 = std::max(0, static_cast<int>(std::ceil((solid.bmin[2] - hf.bmin[2]) / cs - 0.5f)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((solid.bmax[2] - hf.bmin[2]) / cs - 0.5f)));
        if (x0 > x1 || z0 > z1) continue;
        faces.clear();
        const float* corners = solid.corners.data();
        for (size_t t = 0; !solid.fillsBounds && t + 8 < solid.corners.size(); t += 9) {
            FaceSeenFromAbove f;
            if (SeeFromAbove(&corners[t], &corners[t + 3], &corners[t + 6], f)) faces.push_back(f);
        }
        constexpr float kEdge = -1e-5f;  // a centre on an edge between two faces meets both
        float snappedLo = NAN, snappedHi = NAN;
        VoxelSpan span{};
        bool inside = false;  // whether the last snapped line overlaps the heightfield at all
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const float px = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
                const float pz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
                float lo = solid.fillsBounds ? solid.bmin[1] : INFINITY;
                float hi = solid.fillsBounds ? solid.bmax[1] : -INFINITY;
                for (const FaceSeenFromAbove& f : faces) {
                    const float dx = px - f.ax, dz = pz - f.az;
                    const float u = dx * f.dux + dz * f.duz, v = dx * f.dvx + dz * f.dvz;
                    if (u < kEdge || v < kEdge || u + v > 1.0f - kEdge) continue;
                    const float y = f.y0 + u * f.dyu + v * f.dyv;
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
                if (!(hi > lo)) continue;
                if (!inPlace || lo != snappedLo || hi != snappedHi) {
                    // Clipped as Recast clips a triangle's span to the heightfield.
                    const float sy0 = lo - hf.bmin[1], sy1 = hi - hf.bmin[1];
                    inside = !(sy1 < 0.0f || sy0 > by);
                    if (inside) span = SnapSpan(std::max(sy0, 0.0f), std::min(sy1, by), ich);
                    snappedLo = lo;
                    snappedHi = hi;
                }
                if (!inside) continue;
                if (!inPlace) {
                    if (!rcAddSpan(&ctx, hf, x, z, span.smin, span.smax, RC_NULL_AREA, walkableClimb)) return false;
                } else if (!AddSpan(hf, x, z, span.smin, span.smax, RC_NULL_AREA, walkableClimb)) {
                    ctx.log(RC_LOG_ERROR, "out of memory for spans");
                    return false;
                }
            }
    }
    return true;
}

// A column's spans packed into one number (count, then each span's bottom and top), so that
// equal numbers mean equal columns; 0 for an empty column, kCrowded for one with more spans
// than fit (never taken as equal to anything).
constexpr uint64_t kCrowded = ~uint64_t{0};
uint64_t ColumnShape(const rcSpan* s) {
    uint64_t shape = 0;
    int n = 0;
    for (; s; s = s->next, ++n) {
        if (n == 2) return kCrowded;
        shape = (shape << RC_SPAN_HEIGHT_BITS | s->smin) << RC_SPAN_HEIGHT_BITS | s->smax;
    }
    return shape | static_cast<uint64_t>(n) << 60;
}

// The ledge filter, visiting only the spans it could change. A span in a column shaped
// exactly like its four neighbours has, on every side, a floor at its own height under the
// same ceiling and nothing a step up or down: no drop and no slope, so the filter keeps it.
// Most of a city's ground and roofs are such columns; their walkable spans are marked
// unwalkable for the filter's pass, which skips those, and given back their areas after it.
// The filter reads no neighbour's area, so the rest come out as they would.
void FilterLedges(rcContext& ctx, rcHeightfield& hf, int walkableHeight, int walkableClimb, Rasterise path) {
    if (path == Rasterise::EveryTriangle) {
        rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, hf);
        return;
    }
    const int w = hf.width, h = hf.height;
    std::vector<uint64_t> shapes(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < shapes.size(); ++i) shapes[i] = ColumnShape(hf.spans[i]);
    std::vector<std::pair<rcSpan*, unsigned char>> hidden;
    hidden.reserve(shapes.size());
    for (int z = 1; z + 1 < h; ++z)
        for (int x = 1; x + 1 < w; ++x) {
            const size_t i = static_cast<size_t>(x + z * w);
            const uint64_t shape = shapes[i];
            if (shape == 0 || shape == kCrowded || shapes[i - 1] != shape || shapes[i + 1] != shape ||
                shapes[i - static_cast<size_t>(w)] != shape || shapes[i + static_cast<size_t>(w)] != shape)
                continue;
            for (rcSpan* sp = hf.spans[i]; sp; sp = sp->next)
                if (sp->area != RC_NULL_AREA) {
                    hidden.emplace_back(sp, static_cast<unsigned char>(sp->area));
                    sp->area = RC_NULL_AREA;
                }
        }
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, hf);
    for (auto& [sp, area] : hidden) sp->area = area;
}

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
                     const int* tris, const std::vector<SolidShape>& solids, const TileJob& job, int maxPolysPerTile,
                     Rasterise path) {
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
    if (!RasteriseTile(ctx, verts, vertexCount, local, areas, *solid, cfg.walkableClimb, path)) return Fail(ctx, "rasterise");
    if (!FillSolids(ctx, solids, job.solids, *solid, cfg.walkableClimb, path)) return Fail(ctx, "fill solids");

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // A tenth of the bake, and mostly redundant with the erosion below, but it keeps agents one
    // cell further from every roof edge than erosion alone, and rooftop fights are tuned so.
    FilterLedges(ctx, *solid, cfg.walkableHeight, cfg.walkableClimb, path);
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
