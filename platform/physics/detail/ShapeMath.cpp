/*
 * Turns a collider's description and pose into a world-space shape, then answers geometric
 * questions about it. ResolveShape comes first: it validates the input and folds the scale into
 * the sizes, and the other functions take its WorldShape as given. Queries on boxes, spheres and
 * capsules move the point into the shape's unrotated frame, solve there and rotate the answer
 * back, while meshes are walked in world space. Tessellate appends world-space triangles to the
 * caller's lists, so several shapes can share one pair of lists.
 */
#include "platform/physics/detail/ShapeMath.h"

#include "platform/core/Transform.h"
#include "platform/physics/TriangleMesh.h"

#include <cstdio>
#include <limits>

namespace sky::detail {

namespace {
// How far below the surface a point must lie before ContainsPoint counts it as inside, so rounding
// cannot make a surface point flicker between inside and outside.
constexpr float kInsideTolerance = 1e-4f;

Vector3 AxisVector(int axis) {
    Vector3 v(0);
    v[axis] = 1;
    return v;
}
}  // namespace

// The longest %g output is about a dozen characters, so three of them fit the buffer with room to
// spare.
std::string Describe(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

// On failure returns false with the reason in error and leaves out untouched, so a caller can keep
// its last valid shape. The shape is built in a local and copied out only once every check has
// passed.
bool ResolveShape(const ColliderGeometry& g, const Vector3& position, const Quaternion& rotation,
                  const Vector3& lossyScale, bool uprightCapsule, WorldShape& out, std::string& error) {
    if (!IsFinite(position) || !IsFinite(rotation)) {
        error = "its position or rotation is not finite";
        return false;
    }
    // Sizes use the magnitude of the scale, because a mirrored box or sphere is still the same
    // size. The signed scale is kept for the centre offset and for meshes, where mirroring does
    // matter.
    Vector3 scale = glm::abs(lossyScale);
    if (!IsFinite(scale)) {
        error = "its scale is not finite";
        return false;
    }
    if (!IsFinite(g.center)) {
        error = "center " + Describe(g.center) + " is not finite";
        return false;
    }
    WorldShape s;
    s.shape = g.shape;
    // An upright capsule drops the rotation of the shape itself, but the next line still turns its
    // centre offset with the full rotation.
    s.rotation = uprightCapsule ? Quaternion(1, 0, 0, 0) : glm::normalize(rotation);
    s.position = position + rotation * (g.center * lossyScale);
    switch (g.shape) {
    case ColliderShape::Box:
        if (!IsFinite(g.size) || g.size.x < 0 || g.size.y < 0 || g.size.z < 0) {
            error = "size " + Describe(g.size) + " is negative or not finite";
            return false;
        }
        s.halfExtents = g.size * scale * 0.5f;
        break;
    case ColliderShape::Sphere:
        if (!std::isfinite(g.radius) || g.radius < 0) {
            error = "radius " + std::to_string(g.radius) + " is negative or not finite";
            return false;
        }
        // A sphere cannot become an ellipsoid, so the largest axis wins: radius 0.5 under scale
        // (1, 3, 2) gives 1.5.
        s.radius = g.radius * std::max({scale.x, scale.y, scale.z});
        break;
    case ColliderShape::Capsule: {
        if (!std::isfinite(g.radius) || g.radius < 0) {
            error = "radius " + std::to_string(g.radius) + " is negative or not finite";
            return false;
        }
        if (!std::isfinite(g.height) || g.height < 0) {
            error = "height " + std::to_string(g.height) + " is negative or not finite";
            return false;
        }
        if (g.direction < 0 || g.direction > 2) {
            error = "direction " + std::to_string(g.direction) + " is not 0 (X), 1 (Y) or 2 (Z)";
            return false;
        }
        s.axis = g.direction;
        // a is the capsule's long axis, b and c the two across it. Direction 1 with radius 0.5,
        // height 2 and scale (1, 3, 2) gives radius 0.5 * max(2, 1) = 1, a scaled height of 6 and
        // a halfHeight of 3 - 1 = 2.
        int a = g.direction, b = (a + 1) % 3, c = (a + 2) % 3;
        s.radius = g.radius * std::max(scale[b], scale[c]);
        float h = g.height * scale[a];
        // halfHeight covers only the inner segment, without the caps. A height below twice the
        // radius clamps to 0, which leaves a sphere.
        s.halfHeight = std::max(0.0f, h * 0.5f - s.radius);
        break;
    }
    case ColliderShape::Mesh:
        if (!g.mesh) {
            error = "it has no mesh";
            return false;
        }
        // A mesh ignores g.center and keeps its signed scale, which MeshVertex applies to each
        // vertex.
        s.position = position;
        s.scale = lossyScale;
        s.mesh = g.mesh;
        break;
    }
    out = s;
    return true;
}

bool ResolveShape(const ColliderGeometry& g, const Transform& t, bool uprightCapsule, WorldShape& out, std::string& error) {
    return ResolveShape(g, t.position(), t.rotation(), t.lossyScale(), uprightCapsule, out, error);
}

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Voronoi-region walk (Ericson, Real-Time Collision Detection 5.1.5).
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    // d1 to d6 are the projections of p, measured from each corner in turn, onto edges ab and ac.
    // Their signs tell which corner, edge or face region p falls in.
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge.
    // With a at the origin, b = (4, 0, 0), c = (0, 4, 0) and p = (1, -2, 0), d1 = 4 and d3 = -12
    // give 4 / 16, hence (1, 0, 0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    // d4 - d3 and d5 - d6 are p's projections onto the edge bc, seen from b and from c; they add
    // up to its squared length.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the triangle: va, vb and vc are its unnormalised barycentric weights, and
    // starting from a makes a's own weight unnecessary.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

namespace {
// Scale, then rotation, then translation; the order matters because the scale is along the mesh's
// own axes.
Vector3 MeshVertex(const WorldShape& s, int i) {
    return s.position + s.rotation * (s.mesh->vertices[static_cast<size_t>(i)] * s.scale);
}
// The nearest point of the capsule's inner segment to a local point.
Vector3 SegmentPoint(const WorldShape& s, const Vector3& local) {
    Vector3 axis = AxisVector(s.axis);
    float t = std::clamp(glm::dot(local, axis), -s.halfHeight, s.halfHeight);
    return axis * t;
}
}  // namespace

Vector3 ClosestPoint(const WorldShape& s, const Vector3& p) {
    Quaternion inv = glm::inverse(s.rotation);
    Vector3 local = inv * (p - s.position);
    switch (s.shape) {
    case ColliderShape::Box: {
        Vector3 c = glm::clamp(local, -s.halfExtents, s.halfExtents);
        // A point already inside is returned as it came, without the rounding of a trip through
        // local space.
        return c == local ? p : s.position + s.rotation * c;
    }
    case ColliderShape::Sphere: {
        float d = glm::length(local);
        // Returning here also keeps d above zero for the division below, even for a point at the
        // centre.
        if (d <= s.radius) return p;
        return s.position + s.rotation * (local * (s.radius / d));
    }
    case ColliderShape::Capsule: {
        Vector3 seg = SegmentPoint(s, local);
        Vector3 d = local - seg;
        float len = glm::length(d);
        if (len <= s.radius) return p;
        return s.position + s.rotation * (seg + d * (s.radius / len));
    }
    // Measures to the surface only, so a point enclosed by the mesh still moves to the nearest
    // triangle. Every triangle is tested, and a mesh without triangles returns p itself.
    case ColliderShape::Mesh: {
        Vector3 best = p;
        float bestSq = std::numeric_limits<float>::infinity();
        const auto& idx = s.mesh->indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vector3 q = ClosestPointOnTriangle(p, MeshVertex(s, idx[i]), MeshVertex(s, idx[i + 1]), MeshVertex(s, idx[i + 2]));
            float sq = glm::length2(q - p);
            if (sq < bestSq) {
                bestSq = sq;
                best = q;
            }
        }
        return best;
    }
    }
    return p;
}

bool ContainsPoint(const WorldShape& s, const Vector3& p) {
    Vector3 local = glm::inverse(s.rotation) * (p - s.position);
    switch (s.shape) {
    case ColliderShape::Box:
        // With a half extent of 0.5 the limit is 0.4999, so a point on the face is outside. A box
        // thinner than twice the tolerance contains nothing.
        return glm::all(glm::lessThan(glm::abs(local), s.halfExtents - Vector3(kInsideTolerance)));
    case ColliderShape::Sphere:
        return glm::length(local) < s.radius - kInsideTolerance;
    case ColliderShape::Capsule:
        return glm::length(local - SegmentPoint(s, local)) < s.radius - kInsideTolerance;
    case ColliderShape::Mesh:
        // A mesh is treated as a surface without volume, closed or not.
        return false;
    }
    return false;
}

Bounds ShapeBounds(const WorldShape& s) {
    glm::mat3 r = glm::mat3_cast(s.rotation);
    // Absolute matrix entries add up each local axis's largest reach along the world axes. Half
    // extents (1, 2, 3) turned 90 degrees about Z become (2, 1, 3), a full size of (4, 2, 6).
    glm::mat3 absR(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    switch (s.shape) {
    case ColliderShape::Box:
        return Bounds(s.position, (absR * s.halfExtents) * 2.0f);
    case ColliderShape::Sphere:
        return Bounds(s.position, Vector3(s.radius * 2));
    case ColliderShape::Capsule: {
        // The two ends of the segment mirror each other, so one end's absolute offset covers both.
        // A halfHeight of 2 along X with radius 1 gives a size of (6, 2, 2).
        Vector3 tip = glm::abs(s.rotation * (AxisVector(s.axis) * s.halfHeight));
        return Bounds(s.position, (tip + Vector3(s.radius)) * 2.0f);
    }
    case ColliderShape::Mesh: {
        // Without vertices the loop would leave the infinite starting values, minimum above
        // maximum, in the bounds.
        if (s.mesh->vertices.empty()) return Bounds(s.position, Vector3(0));
        Vector3 mn(std::numeric_limits<float>::infinity()), mx(-std::numeric_limits<float>::infinity());
        for (size_t i = 0; i < s.mesh->vertices.size(); ++i) {
            Vector3 v = MeshVertex(s, static_cast<int>(i));
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        return Bounds::FromMinMax(mn, mx);
    }
    }
    return {};
}

namespace {
// Orients every new triangle so its normal points away from the nearest point of `core`
// (the convex shape's centre or inner segment).
void OrientOutwards(const WorldShape& s, const std::vector<Vector3>& v, std::vector<int>& idx, size_t first) {
    // Starts at first so that triangles the lists already held for other shapes keep their
    // winding.
    for (size_t i = first; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[static_cast<size_t>(idx[i])], b = v[static_cast<size_t>(idx[i + 1])], c = v[static_cast<size_t>(idx[i + 2])];
        Vector3 centroid = (a + b + c) / 3.0f;
        Vector3 local = glm::inverse(s.rotation) * (centroid - s.position);
        Vector3 core = s.shape == ColliderShape::Capsule ? SegmentPoint(s, local) : Vector3(0);
        Vector3 out = s.rotation * (local - core);
        // Swapping two corners reverses the winding and with it the normal. Vertices are in world
        // space, so out was rotated back there before the comparison.
        if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(idx[i + 1], idx[i + 2]);
    }
}

void TessellateRound(const WorldShape& s, std::vector<Vector3>& v, std::vector<int>& idx) {
    // A latitude-longitude sphere; a capsule splits it at the equator and pulls the halves
    // apart along its axis.
    const int rings = 6, segments = 10;
    int axis = s.shape == ColliderShape::Capsule ? s.axis : 1;
    Vector3 up = AxisVector(axis), side1 = AxisVector((axis + 1) % 3), side2 = AxisVector((axis + 2) % 3);
    size_t firstIndex = idx.size();
    int base = static_cast<int>(v.size());
    // Ring 0 is the top pole, ring `rings` the bottom pole; the equator is duplicated for
    // capsules so each half keeps its own copy.
    std::vector<int> ringStart;
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * static_cast<float>(r) / rings;
        float y = std::cos(phi), rad = std::sin(phi);
        int copies = (s.shape == ColliderShape::Capsule && r == rings / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            // The first equator copy belongs to the upper half and the second to the lower. The
            // shift applies to spheres too, so their halfHeight has to be 0.
            float shift = s.halfHeight * (r < rings / 2 || (r == rings / 2 && copy == 0) ? 1.0f : -1.0f);
            ringStart.push_back(static_cast<int>(v.size()) - base);
            for (int k = 0; k < segments; ++k) {
                float theta = 2 * Mathf::PI * static_cast<float>(k) / segments;
                Vector3 local = up * (y * s.radius + shift) + side1 * (rad * std::cos(theta) * s.radius) +
                                side2 * (rad * std::sin(theta) * s.radius);
                v.push_back(s.position + s.rotation * local);
            }
        }
    }
    // Joins each ring to the next with two triangles per segment. Between a capsule's two equator
    // copies this strip forms the straight side.
    for (size_t r = 0; r + 1 < ringStart.size(); ++r) {
        for (int k = 0; k < segments; ++k) {
            // The modulo closes the ring, joining segment 9 back to segment 0.
            int a = base + ringStart[r] + k, b = base + ringStart[r] + (k + 1) % segments;
            int c = base + ringStart[r + 1] + k, d = base + ringStart[r + 1] + (k + 1) % segments;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    }
    // Degenerate triangles at the poles (all ring vertices coincide) are harmless to Recast
    // but useless: drop them.
    std::vector<int> kept(idx.begin(), idx.begin() + static_cast<long>(firstIndex));
    for (size_t i = firstIndex; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[static_cast<size_t>(idx[i])], b = v[static_cast<size_t>(idx[i + 1])], c = v[static_cast<size_t>(idx[i + 2])];
        if (glm::length2(glm::cross(b - a, c - a)) > 1e-12f) kept.insert(kept.end(), {idx[i], idx[i + 1], idx[i + 2]});
    }
    // kept began with the entries from before this shape, so nothing earlier is lost and
    // firstIndex still marks where the new triangles start.
    idx.swap(kept);
    OrientOutwards(s, v, idx, firstIndex);
}
}  // namespace

// Appends without clearing. New indices are offset by the vertex count on entry, so they refer to
// this shape's own vertices.
void Tessellate(const WorldShape& s, std::vector<Vector3>& v, std::vector<int>& idx) {
    switch (s.shape) {
    case ColliderShape::Box: {
        int base = static_cast<int>(v.size());
        size_t first = idx.size();
        for (int i = 0; i < 8; ++i) {
            // Each bit of i picks the side on one axis: corner 5 (binary 101) is +X, -Y, +Z.
            Vector3 corner((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
            v.push_back(s.position + s.rotation * (corner * s.halfExtents));
        }
        // Corners run around each face, so splitting along the first-to-third diagonal gives two
        // triangles that cover it. Their winding here is irrelevant, as OrientOutwards settles it.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : faces)
            idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
        OrientOutwards(s, v, idx, first);
        break;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule:
        TessellateRound(s, v, idx);
        break;
    case ColliderShape::Mesh: {
        int base = static_cast<int>(v.size());
        // Every vertex is copied in order, used or not, so that base plus the mesh's own index
        // stays valid.
        for (size_t i = 0; i < s.mesh->vertices.size(); ++i) v.push_back(MeshVertex(s, static_cast<int>(i)));
        // A mirrored scale turns the winding inside out; flip it back.
        bool mirrored = s.scale.x * s.scale.y * s.scale.z < 0;
        // Meshes keep their own winding apart from mirroring, since a concave one has no single
        // core to point away from. Scale (-1, 1, 1) flips it, while (-1, -1, 1) is a plain half
        // turn and does not.
        for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3) {
            int a = s.mesh->indices[i], b = s.mesh->indices[i + 1], c = s.mesh->indices[i + 2];
            if (mirrored) std::swap(b, c);
            idx.insert(idx.end(), {base + a, base + b, base + c});
        }
        break;
    }
    }
}

}  // namespace sky::detail
