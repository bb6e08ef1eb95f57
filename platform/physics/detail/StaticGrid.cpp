/*
 * Builds the cell lists that Visit walks and holds the segment test it applies to each candidate.
 * Build takes the overall x/z bounds, settles the cell size, then packs item indices into one flat
 * array with a start offset per cell; very large items go to a separate list. CellX and CellZ
 * serve both Build and Visit, and depend on the origin, inverse cell size and cell counts being
 * set first. The lists and stamps index into m_items, so they are replaced together.
 */
#include "platform/physics/detail/StaticGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sky::detail {

namespace {
// Bounds are widened by this much (metres) so rounding never drops an item a segment touches.
constexpr float kSlack = 1e-3f;
constexpr int kMaxCellsPerSide = 512;
// An item over more cells than this goes to the list every query tests (a ground slab).
constexpr int kBigItemCells = 64;
}  // namespace

bool StaticGrid::SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& min, const btVector3& max) {
    // Bounds first: most boxes are rejected without a division.
    for (int i = 0; i < 3; ++i) {
        const float end = from[i] + delta[i];
        if (std::max(from[i], end) < min[i] - kSlack || std::min(from[i], end) > max[i] + kSlack) return false;
    }
    // Clips the segment's parameter range [t0, t1] against each axis in turn. Slack aside, going
    // from x = 0 with delta 10, a box spanning 2 to 4 leaves t in [0.2, 0.4]; an empty range on
    // combining the axes is a miss.
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        const float lo = min[i] - kSlack, hi = max[i] + kSlack;
        // With almost no movement along this axis the division would blow up, so only the start
        // position decides.
        if (std::abs(delta[i]) < 1e-12f) {
            if (from[i] < lo || from[i] > hi) return false;
            continue;
        }
        const float inv = 1.0f / delta[i];
        float a = (lo - from[i]) * inv, b = (hi - from[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1 + 1e-6f) return false;
    }
    return true;
}

void StaticGrid::Clear() {
    m_items.clear();
    m_big.clear();
    m_cellStart.clear();
    m_cellItems.clear();
    m_stamp.clear();
    m_nx = m_nz = 0;
}

int StaticGrid::CellX(float x) const {
    // Clamping happens in float, before the cast, because a far coordinate may not fit an int.
    // Results of -1 and m_nx mean "outside", which Build clamps inwards and Visit trims off.
    const float c = std::floor((x - m_minX) * m_inv);
    return static_cast<int>(std::clamp(c, -1.0f, static_cast<float>(m_nx)));
}

int StaticGrid::CellZ(float z) const {
    const float c = std::floor((z - m_minZ) * m_inv);
    return static_cast<int>(std::clamp(c, -1.0f, static_cast<float>(m_nz)));
}

void StaticGrid::Build(std::vector<Item> items, float cellSize) {
    Clear();
    m_items = std::move(items);
    if (m_items.empty()) return;
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (const Item& it : m_items) {
        minX = std::min(minX, it.min.x());
        minZ = std::min(minZ, it.min.z());
        maxX = std::max(maxX, it.max.x());
        maxZ = std::max(maxZ, it.max.z());
    }
    minX -= kSlack, minZ -= kSlack, maxX += kSlack, maxZ += kSlack;
    const float extent = std::max(maxX - minX, maxZ - minZ);
    // With the default 16 m cells, 512 cells span 8192 m; an extent of 16384 m grows the cells to
    // 32 m.
    cellSize = std::max({cellSize, extent / kMaxCellsPerSide, 1e-3f});
    m_minX = minX;
    m_minZ = minZ;
    m_inv = 1.0f / cellSize;
    m_nx = std::clamp(static_cast<int>(std::ceil((maxX - minX) * m_inv)), 1, kMaxCellsPerSide);
    m_nz = std::clamp(static_cast<int>(std::ceil((maxZ - minZ) * m_inv)), 1, kMaxCellsPerSide);

    struct Span {
        int x0, x1, z0, z1;
    };
    std::vector<Span> spans(m_items.size());
    // Counts go one slot late, at c + 1, so the running sum below turns them into start offsets:
    // counts 2, 0, 3 become 0, 2, 2, 5.
    m_cellStart.assign(static_cast<size_t>(m_nx) * static_cast<size_t>(m_nz) + 1, 0);
    auto clampX = [this](int c) { return std::clamp(c, 0, m_nx - 1); };
    auto clampZ = [this](int c) { return std::clamp(c, 0, m_nz - 1); };
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        Span s{clampX(CellX(it.min.x() - kSlack)), clampX(CellX(it.max.x() + kSlack)), clampZ(CellZ(it.min.z() - kSlack)),
               clampZ(CellZ(it.max.z() + kSlack))};
        if ((s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kBigItemCells) {
            m_big.push_back(static_cast<uint32_t>(i));
            s.x1 = s.x0 - 1;  // in no cell
        }
        spans[i] = s;
        for (int z = s.z0; z <= s.z1 && s.x1 >= s.x0; ++z)
            for (int x = s.x0; x <= s.x1; ++x) ++m_cellStart[static_cast<size_t>(z) * static_cast<size_t>(m_nx) + static_cast<size_t>(x) + 1];
    }
    for (size_t c = 1; c < m_cellStart.size(); ++c) m_cellStart[c] += m_cellStart[c - 1];
    m_cellItems.resize(m_cellStart.back());
    // A moving copy of the offsets, since m_cellStart itself must stay intact for queries.
    std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Span& s = spans[i];
        for (int z = s.z0; z <= s.z1 && s.x1 >= s.x0; ++z)
            for (int x = s.x0; x <= s.x1; ++x)
                m_cellItems[fill[static_cast<size_t>(z) * static_cast<size_t>(m_nx) + static_cast<size_t>(x)]++] = static_cast<uint32_t>(i);
    }
    // Visit increments m_query before comparing, so its first query uses 1 and no zero stamp looks
    // visited.
    m_stamp.assign(m_items.size(), 0);
    m_query = 0;
}

}  // namespace sky::detail
