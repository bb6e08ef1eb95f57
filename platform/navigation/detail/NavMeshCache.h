#pragma once
// The on-disk nav-mesh cache file. Layout (host byte order, checked by a marker):
//
//   header   "SKYNAVC1" magic (8 bytes), u32 format version, u32 byte-order marker,
//            u64 mesh key, f32 origin[3], f32 tile width, f32 tile height, i32 max tiles,
//            i32 max polygons per tile, i32 tiles x, i32 tiles z, u32 tile count,
//            u64 checksum of the header bytes before it
//   tiles    tile count times: i32 x, i32 z, u64 tile key, u32 data size, u64 data checksum,
//            data bytes (Detour tile data; size 0 for a tile without walkable polygons)
//   end      nothing may follow the last tile
//
// Checksums are 64-bit XXH3. The format version covers this layout, the checksum and Detour's
// tile format; the keys cover the inputs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sky::nav {

struct MeshLayout {
    float origin[3] = {};
    float tileWidth = 0, tileHeight = 0;
    int32_t maxTiles = 0, maxPolys = 0;
    int32_t tilesX = 0, tilesZ = 0;
    bool operator==(const MeshLayout&) const = default;
};

struct CachedTile {
    int32_t x = 0, z = 0;
    uint64_t key = 0;
    std::vector<unsigned char> data;
};

struct CacheFile {
    uint64_t meshKey = 0;
    MeshLayout layout;
    std::vector<CachedTile> tiles;
};

// The version written to and required of cache files.
uint32_t CacheFormatVersion();

enum class CacheRead { Loaded, Missing, Damaged };
// Reads and checks a whole cache file. Damaged: `reason` says what was wrong.
CacheRead ReadCacheFile(const std::filesystem::path& file, CacheFile& out, std::string& reason);
// Writes through a temporary file renamed over the target. False with `error` on failure.
bool WriteCacheFile(const std::filesystem::path& file, const CacheFile& cache, std::string& error);

}  // namespace sky::nav
