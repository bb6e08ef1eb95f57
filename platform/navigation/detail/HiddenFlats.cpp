#include "platform/navigation/detail/HiddenFlats.h"

#include <algorithm>
#include <cmath>

namespace sky::nav {

namespace {

struct Flat {
    int triangle;  // index into tris / 3
    float y;
    bool up;
    float area;
    float minX, maxX, minZ, maxZ;
};

// Whether p lies in the triangle's footprint, edges included (a bottom face shares its
// corners with nothing, but may touch a floor's edge).
bool InFootprint(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p) {
    auto side = [](const Vector3& u, const Vector3& v, const Vector3& q) {
        return (v.x - u.x) * (q.z - u.z) - (v.z - u.z) * (q.x - u.x);
    };
    const float d0 = side(a, b, p), d1 = side(b, c, p), d2 = side(c, a, p);
    constexpr float kEdge = 1e-4f;  // m², a hair outside an edge still counts as on it
    const bool neg = d0 < -kEdge || d1 < -kEdge || d2 < -kEdge;
    const bool pos = d0 > kEdge || d1 > kEdge || d2 > kEdge;
    return !(neg && pos);
}

// Floors and roofs large enough to hold others: the few biggest of each plane are tried.
constexpr size_t kContainersPerPlane = 8;

}  // namespace

int RemoveHiddenFlats(const NavMeshGeometry& g, std::vector<int>& tris, float tolerance) {
    const int n = static_cast<int>(tris.size() / 3);
    std::vector<Flat> flats;
    for (int t = 0; t < n; ++t) {
        const Vector3& a = g.vertices[tris[t * 3]];
        const Vector3& b = g.vertices[tris[t * 3 + 1]];
        const Vector3& c = g.vertices[tris[t * 3 + 2]];
        if (std::fabs(a.y - b.y) > tolerance * 0.5f || std::fabs(a.y - c.y) > tolerance * 0.5f) continue;
        const Vector3 normal = glm::cross(b - a, c - a);
        const float area = 0.5f * std::fabs(normal.y);
        if (area < 1e-6f) continue;
        flats.push_back({t, (a.y + b.y + c.y) / 3, normal.y > 0, area, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}),
                         std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z})});
    }
    std::sort(flats.begin(), flats.end(), [](const Flat& p, const Flat& q) { return p.y < q.y; });

    std::vector<char> hidden(static_cast<size_t>(n), 0);
    int removed = 0;
    for (size_t begin = 0; begin < flats.size();) {
        // One plane: heights within the tolerance of its lowest.
        size_t end = begin;
        while (end < flats.size() && flats[end].y - flats[begin].y <= tolerance) ++end;
        std::vector<const Flat*> plane;
        for (size_t i = begin; i < end; ++i) plane.push_back(&flats[i]);
        std::sort(plane.begin(), plane.end(), [](const Flat* p, const Flat* q) { return p->area > q->area; });
        const size_t containers = std::min(plane.size(), kContainersPerPlane);
        // Only a strictly larger triangle hides another, so two copies of one floor never hide
        // each other, and one that hides something is never hidden itself by a smaller one.
        for (size_t i = 1; i < plane.size(); ++i) {
            const Flat& f = *plane[i];
            for (size_t k = 0; k < containers && k < i; ++k) {
                const Flat& u = *plane[k];
                if (u.area <= f.area || hidden[static_cast<size_t>(u.triangle)]) continue;
                if (f.up && !u.up) continue;
                if (f.minX < u.minX || f.maxX > u.maxX || f.minZ < u.minZ || f.maxZ > u.maxZ) continue;
                const Vector3& a = g.vertices[tris[u.triangle * 3]];
                const Vector3& b = g.vertices[tris[u.triangle * 3 + 1]];
                const Vector3& c = g.vertices[tris[u.triangle * 3 + 2]];
                bool inside = true;
                for (int v = 0; v < 3 && inside; ++v) inside = InFootprint(a, b, c, g.vertices[tris[f.triangle * 3 + v]]);
                if (inside) {
                    hidden[static_cast<size_t>(f.triangle)] = 1;
                    ++removed;
                    break;
                }
            }
        }
        begin = end;
    }
    if (removed == 0) return 0;
    size_t w = 0;
    for (int t = 0; t < n; ++t)
        if (!hidden[static_cast<size_t>(t)])
            for (int k = 0; k < 3; ++k) tris[w++] = tris[static_cast<size_t>(t) * 3 + k];
    tris.resize(w);
    return removed;
}

}  // namespace sky::nav
