#pragma once
// A uniform grid, on the ground plane (x, z), over the bounds of the world's static objects:
// the candidates of a short query segment come from the few cells it crosses instead of a walk
// down Bullet's broadphase tree, which for a city costs some sixty node visits even for a ray of
// a few metres (streets run between the boxes of every subtree). It holds a snapshot of bounds:
// the owner rebuilds it after static objects are added, removed or moved. Module internal.
#include "platform/physics/detail/Bullet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sky::detail {

class StaticGrid {
public:
    struct Item {
        const btCollisionObject* object;
        btVector3 min, max;  // world bounds, metres
    };
    // Most cells a segment may cross; a longer one is left to the caller (Visit returns false).
    static constexpr int kMaxCells = 16;

    // Replaces the contents; cellSize in metres (> 0), grown when the bounds would need more
    // than 512 cells a side.
    void Build(std::vector<Item> items, float cellSize = 16);
    void Clear();
    size_t size() const { return m_items.size(); }

    // Calls visit(item) once for every item whose bounds the segment from `from` to `to` meets
    // (a few it only grazes may be passed too), stopping when visit returns true. Returns false
    // when the segment crosses more than kMaxCells cells and nothing was visited; else true,
    // with `found` telling whether a visit returned true.
    template <class F> bool Visit(const btVector3& from, const btVector3& to, bool& found, F&& visit);

    // Whether the segment meets the box, tested in the conservative direction (a box touched
    // within rounding counts as met).
    static bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& min, const btVector3& max);

private:
    std::vector<Item> m_items;
    std::vector<uint32_t> m_big;        // items covering many cells: tested by every query
    std::vector<uint32_t> m_cellStart;  // cell c holds m_cellItems[m_cellStart[c], m_cellStart[c + 1])
    std::vector<uint32_t> m_cellItems;
    std::vector<uint32_t> m_stamp;  // per item: the last query that visited it
    uint32_t m_query = 0;
    float m_minX = 0, m_minZ = 0, m_inv = 1;
    int m_nx = 0, m_nz = 0;

    int CellX(float x) const;
    int CellZ(float z) const;
};

template <class F> bool StaticGrid::Visit(const btVector3& from, const btVector3& to, bool& found, F&& visit) {
    found = false;
    if (m_items.empty()) return true;
    const int x0 = CellX(std::min(from.x(), to.x())), x1 = CellX(std::max(from.x(), to.x()));
    const int z0 = CellZ(std::min(from.z(), to.z())), z1 = CellZ(std::max(from.z(), to.z()));
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells) return false;
    if (++m_query == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0u);
        m_query = 1;
    }
    const btVector3 delta = to - from;
    auto consider = [&](uint32_t i) {
        if (m_stamp[i] == m_query) return false;
        m_stamp[i] = m_query;
        const Item& it = m_items[i];
        return SegmentMeetsBox(from, delta, it.min, it.max) && visit(it);
    };
    for (uint32_t i : m_big)
        if (consider(i)) return found = true;
    // Cells outside the grid hold nothing: every item lies within its bounds.
    const int cx0 = std::max(x0, 0), cx1 = std::min(x1, m_nx - 1), cz0 = std::max(z0, 0), cz1 = std::min(z1, m_nz - 1);
    for (int z = cz0; z <= cz1; ++z)
        for (int x = cx0; x <= cx1; ++x) {
            const size_t c = static_cast<size_t>(z) * static_cast<size_t>(m_nx) + static_cast<size_t>(x);
            for (uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k)
                if (consider(m_cellItems[k])) return found = true;
        }
    return true;
}

}  // namespace sky::detail
