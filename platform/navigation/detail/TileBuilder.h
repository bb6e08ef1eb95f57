#pragma once
// One tile of the nav mesh through the Recast pipeline (voxelise, filter, erode, regions,
// contours, polygons, detail) into Detour tile data. Thread-safe: each call has its own
// Recast context and buffers.
#include "platform/navigation/NavMeshBuildSettings.h"

#include <string>
#include <vector>

namespace sky::nav {

// Recast voxel units derived from the settings (shared by every tile of one bake).
struct VoxelConfig {
    float cs = 0, ch = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
    int borderSize = 0, tileSize = 0;
    float tileWorld = 0;   // tile edge in metres
    float borderWorld = 0; // border in metres
    int minRegionCells = 0, mergeRegionCells = 0;
};
VoxelConfig MakeVoxelConfig(const NavMeshBuildSettings& s);

// A closed convex solid's triangles, copied out of the input (see NavMeshGeometry::Solid).
struct SolidShape {
    std::vector<float> corners;  // xyz of three corners per triangle, in metres
    float bmin[3] = {}, bmax[3] = {};
    // Every corner on a face of the bounds (an unturned box, such as a ground slab): every
    // column in it is full from bmin[1] to bmax[1].
    bool fillsBounds = false;
};

struct TileJob {
    int tx = 0, ty = 0;
    float bmin[3] = {}, bmax[3] = {};  // the tile's own bounds (without border)
    std::vector<int> triangles;         // indices of input triangles touching the tile
    std::vector<int> solids;            // indices of solids whose bounds touch the tile
};

struct TileResult {
    std::vector<unsigned char> data;  // Detour tile data; empty when nothing is walkable
    int polygons = 0;
    std::string error;                 // Recast failure, if any
};

// How a tile's triangles become voxels. Shortcuts (the bake's own) give exactly the spans of
// rasterising every triangle, so the same tile data, only faster; EveryTriangle is that plain
// path, kept as the reference that shows it.
enum class Rasterise { Shortcuts, EveryTriangle };

// verts: xyz per vertex; tris: three indices per triangle; solids: what job.solids indexes.
TileResult BuildTile(const NavMeshBuildSettings& settings, const VoxelConfig& vc, const float* verts, int vertexCount,
                     const int* tris, const std::vector<SolidShape>& solids, const TileJob& job, int maxPolysPerTile,
                     Rasterise path = Rasterise::Shortcuts);

}  // namespace sky::nav
