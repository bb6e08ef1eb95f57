#pragma once
// The inputs of a nav-mesh bake besides the geometry. NavMeshSurface exposes these as fields;
// every value here is part of the cache key, so changing one rebuilds the mesh.
#include <cstdint>

namespace sky {

struct NavMeshBuildSettings {
    // The agent the mesh is baked for (metres, degrees). The walkable area keeps agentRadius
    // away from walls; spaces lower than agentHeight are not walkable; slopes steeper than
    // maxSlope (0 to 90) are not walkable; ledges up to stepHeight are stepped over.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxSlope = 45.0f;
    float stepHeight = 0.4f;
    // Voxel size (metres): horizontal cell and vertical step. Smaller is more precise and
    // slower. Both must be positive; cellHeight also bounds how far the mesh floats above
    // the ground it was baked from.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // Tile edge in cells (16 to 1024). Tiles are baked in parallel and cached one by one.
    int tileSize = 64;
    // Walkable regions smaller than this (square metres) are dropped (small islands on props).
    float minRegionArea = 2.0f;
    // Physics layers whose static colliders count as geometry.
    uint32_t layerMask = 0xFFFFFFFFu;
};

}  // namespace sky
