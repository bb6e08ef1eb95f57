/*
 * Grows an indexed triangle list from triangles, quads, boxes and whole meshes for the nav-mesh
 * bake. Each addition appends its own vertices, shared with no earlier shape, and uses the vertex
 * count from before as the base of its indices. Boxes are also recorded as solids, by triangle
 * range.
 */
#include "platform/navigation/NavMeshGeometry.h"

namespace sky {

void NavMeshGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavMeshGeometry::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshGeometry::AddBox(const Vector3& center, const Vector3& h, const Quaternion& rotation) {
    // For each face: its normal n and two tangents with cross(u, v) == n, so the corner order
    // -u-v, +u-v, +u+v, -u+v winds the face outwards.
    struct Face { Vector3 n, u, v; };
    static const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    // Must come before the quads, while triangleCount() is still the index of the box's first
    // triangle. Six faces of two triangles make 12.
    solids.push_back({triangleCount(), 12});
    for (const Face& f : faces) {
        // For the +X face and half sizes (1, 2, 3), unturned, n is (1,0,0), u is (0,2,0) and v is
        // (0,0,3), so the first corner is center + (1,-2,-3).
        const Vector3 n = rotation * (f.n * h), u = rotation * (f.u * h), v = rotation * (f.v * h);
        const Vector3 c = center + n;
        AddQuad(c - u - v, c + u - v, c + u + v, c - u + v);
    }
}

void NavMeshGeometry::Append(const NavMeshGeometry& other) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    // Read before the loop below grows indices, or the appended solids would be shifted too far.
    const int firstTriangle = triangleCount();
    for (int i : other.indices) indices.push_back(base + i);
    for (const Solid& solid : other.solids) solids.push_back({firstTriangle + solid.firstTriangle, solid.triangleCount});
}

}  // namespace sky
