/*
 * Turns a baked mesh, held as a CacheFile of layout plus per-tile Detour data, into one flat byte
 * buffer on disk and back. Writing builds the whole file in memory through Writer, then puts it in
 * place in one step. Reading loads the file whole and walks it with Reader, checking identity
 * first, then the header, then each tile, and stopping at the first thing wrong. Both directions
 * rely on the same field order, so a field added to one must be added to the other at the same
 * place and the version number raised.
 */
#include "platform/navigation/detail/NavMeshCache.h"

#include "platform/navigation/detail/Hash.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace sky::nav {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'N', 'A', 'V', 'C', '1'};
// On a little-endian machine this is stored as 04 03 02 01; a machine of the other order reads
// those bytes as 0x04030201, so the comparison fails.
constexpr uint32_t kByteOrder = 0x01020304u;
// Files larger than this are not a cache we wrote for any sane scene.
constexpr uintmax_t kMaxFileBytes = 1ull << 30;

class Writer {
public:
    // Copies the object's bytes as they lie in memory, so pass plain scalars of fixed width; a
    // struct with padding or pointers would not survive the trip.
    template <class T> void Put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<unsigned char> bytes;
};

// A bounds-checked cursor over bytes it does not own, so the buffer must outlive it.
class Reader {
public:
    Reader(const unsigned char* bytes, size_t size) : m_b(bytes), m_size(size) {}
    template <class T> bool Get(T& v) { return Raw(&v, sizeof v); }
    bool Raw(void* p, size_t n) {
        // m_pos never passes m_size, so the subtraction cannot wrap, whereas m_pos + n could
        // overflow for a huge n. On failure neither the target nor the position changes.
        if (m_size - m_pos < n) return false;
        std::memcpy(p, m_b + m_pos, n);
        m_pos += n;
        return true;
    }
    // The next n bytes in place (null when fewer are left).
    const unsigned char* Take(size_t n) {
        if (m_size - m_pos < n) return nullptr;
        const unsigned char* p = m_b + m_pos;
        m_pos += n;
        return p;
    }
    size_t pos() const { return m_pos; }
    size_t left() const { return m_size - m_pos; }
    const unsigned char* data() const { return m_b; }

private:
    const unsigned char* m_b;
    size_t m_size;
    size_t m_pos = 0;
};

// Writes the 64 bytes that the header checksum covers; the checksum itself is appended by the
// caller.
void PutHeader(Writer& w, const CacheFile& c) {
    w.Raw(kMagic, sizeof kMagic);
    w.Put(CacheFormatVersion());
    w.Put(kByteOrder);
    w.Put(c.meshKey);
    for (float f : c.layout.origin) w.Put(f);
    w.Put(c.layout.tileWidth);
    w.Put(c.layout.tileHeight);
    w.Put(c.layout.maxTiles);
    w.Put(c.layout.maxPolys);
    w.Put(c.layout.tilesX);
    w.Put(c.layout.tilesZ);
    w.Put(static_cast<uint32_t>(c.tiles.size()));
}

// Lets each failed check set the reason and leave the reader in a single return statement.
CacheRead Damaged(std::string& reason, std::string text) {
    reason = std::move(text);
    return CacheRead::Damaged;
}

}  // namespace

// Each part has its own bits, so a change in any of them changes the number: with Detour tile
// version 7 and 4-byte references it is 0x04000702, shown as 67110658 in the mismatch message.
uint32_t CacheFormatVersion() {
    // Layout version 2 (XXH3 checksums), Detour's tile format version and its polygon-reference
    // width.
    return 2u | (static_cast<uint32_t>(DT_NAVMESH_VERSION) << 8) | (static_cast<uint32_t>(sizeof(dtPolyRef)) << 24);
}

// `out` is assigned only on Loaded; after Missing or Damaged it still holds what the caller passed
// in.
CacheRead ReadCacheFile(const std::filesystem::path& file, CacheFile& out, std::string& reason) {
    std::error_code ec;
    // The error_code overloads return false instead of throwing. A path that exists but is, say, a
    // directory counts as damaged, while an absent one is the ordinary Missing case.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (std::filesystem::exists(file, ec)) return Damaged(reason, "not a regular file");
        return CacheRead::Missing;
    }
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Damaged(reason, "unreadable: " + ec.message());
    if (size > kMaxFileBytes) return Damaged(reason, "implausibly large (" + std::to_string(size) + " bytes)");
    // Read whole, without clearing the buffer first: a cache hit is mostly this and Detour.
    const auto bytes = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(size));
    {
        std::ifstream in(file, std::ios::binary);
        if (!in || !in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size)))
            return Damaged(reason, "unreadable");
    }

    Reader r(bytes.get(), static_cast<size_t>(size));
    char magic[8];
    uint32_t version = 0, order = 0, tileCount = 0;
    CacheFile c;
    // An empty file also ends here, since the eight bytes cannot be read.
    if (!r.Raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        return Damaged(reason, "not a navigation cache file (bad magic)");
    if (!r.Get(version) || !r.Get(order)) return Damaged(reason, "truncated header");
    // Tested before the version, because in a file of the other byte order the version is swapped
    // too and would give a misleading message.
    if (order != kByteOrder) return Damaged(reason, "written on a machine of another byte order");
    if (version != CacheFormatVersion())
        return Damaged(reason, "format version " + std::to_string(version) + ", expected " +
                                   std::to_string(CacheFormatVersion()));
    bool ok = r.Get(c.meshKey);
    for (float& f : c.layout.origin) ok = ok && r.Get(f);
    ok = ok && r.Get(c.layout.tileWidth) && r.Get(c.layout.tileHeight) && r.Get(c.layout.maxTiles) &&
         r.Get(c.layout.maxPolys) && r.Get(c.layout.tilesX) && r.Get(c.layout.tilesZ) && r.Get(tileCount);
    if (!ok) return Damaged(reason, "truncated header");
    // Hashed before the stored checksum is read, while pos() still marks the end of the bytes it
    // covers.
    const uint64_t headerHash = HashBytes(r.data(), r.pos());
    uint64_t storedHeaderHash = 0;
    if (!r.Get(storedHeaderHash)) return Damaged(reason, "truncated header");
    if (storedHeaderHash != headerHash) return Damaged(reason, "header checksum mismatch");
    const auto& L = c.layout;
    // Written as !(x > 0) so that NaN is refused as well. The product is taken in 64 bits: 65536 x
    // 65536 tiles would wrap to 0 in 32 bits and pass. maxTiles is known to be positive by the
    // time it is cast, and the limit on tileCount also bounds the reserve below.
    if (!(L.tileWidth > 0) || !(L.tileHeight > 0) || L.tilesX <= 0 || L.tilesZ <= 0 || L.maxTiles <= 0 ||
        L.maxPolys <= 0 || static_cast<int64_t>(L.tilesX) * L.tilesZ > L.maxTiles || tileCount > static_cast<uint32_t>(L.maxTiles) ||
        !std::isfinite(L.origin[0]) || !std::isfinite(L.origin[1]) || !std::isfinite(L.origin[2]))
        return Damaged(reason, "implausible mesh layout");

    c.tiles.reserve(tileCount);
    for (uint32_t i = 0; i < tileCount; ++i) {
        CachedTile t;
        uint32_t dataSize = 0;
        uint64_t dataHash = 0;
        // The fixed part of a record is 28 bytes, in the order WriteCacheFile puts it.
        if (!r.Get(t.x) || !r.Get(t.z) || !r.Get(t.key) || !r.Get(dataSize) || !r.Get(dataHash))
            return Damaged(reason, "truncated at tile " + std::to_string(i));
        if (t.x < 0 || t.z < 0 || t.x >= L.tilesX || t.z >= L.tilesZ)
            return Damaged(reason, "tile " + std::to_string(i) + " outside the grid");
        const unsigned char* data = r.Take(dataSize);
        if (!data) return Damaged(reason, "truncated in tile " + std::to_string(i));
        if (HashBytes(data, dataSize) != dataHash) return Damaged(reason, "checksum mismatch in tile " + std::to_string(i));
        // Copied out because the file buffer is freed when this function returns.
        t.data.assign(data, data + dataSize);
        // A tile of size 0 has no Detour header to compare; it is kept, so its key still records
        // that nothing walkable was found there.
        if (dataSize > 0) {
            // The checksum proves the bytes are ours; the header must still describe this tile.
            dtMeshHeader h;
            if (dataSize < sizeof h) return Damaged(reason, "tile " + std::to_string(i) + " too short");
            // Copied to a local because the tile bytes carry no promise of alignment for a
            // dtMeshHeader. Detour's tile y is the grid's z here.
            std::memcpy(&h, t.data.data(), sizeof h);
            if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || h.x != t.x || h.y != t.z ||
                h.polyCount > L.maxPolys)
                return Damaged(reason, "tile " + std::to_string(i) + " does not match its record");
        }
        c.tiles.push_back(std::move(t));
    }
    if (r.left() != 0) return Damaged(reason, "unexpected bytes after the last tile");
    out = std::move(c);
    return CacheRead::Loaded;
}

bool WriteCacheFile(const std::filesystem::path& file, const CacheFile& cache, std::string& error) {
    Writer w;
    PutHeader(w, cache);
    // The argument is evaluated before Put appends, so the hash covers exactly the header and not
    // itself.
    w.Put(HashBytes(w.bytes.data(), w.bytes.size()));
    for (const CachedTile& t : cache.tiles) {
        w.Put(t.x);
        w.Put(t.z);
        w.Put(t.key);
        w.Put(static_cast<uint32_t>(t.data.size()));
        w.Put(HashBytes(t.data.data(), t.data.size()));
        w.Raw(t.data.data(), t.data.size());
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::filesystem::path tmp = file;
    // Appends to the full name, "city.navmesh" becoming "city.navmesh.tmp", so the temporary file
    // is in the target's own directory and the rename need not cross file systems.
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // The flush brings out errors, such as a full disk, that buffered writes would otherwise
        // hold back until the stream closes.
        if (!out || !out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size())) ||
            !out.flush()) {
            error = "cannot write " + tmp.string();
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // The scope above has already closed the stream, so the complete file is what gets renamed.
    // Until this succeeds an older cache file stays as it was.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // The message is composed first because the remove below overwrites ec.
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace sky::nav
