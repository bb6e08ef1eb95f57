/*
 * Makes triangle meshes, either generated primitives or models read from OBJ files. The generators
 * fill a MeshBuilder with vertices and triangles, which fixes the winding from the normals, and
 * hand both lists to a Mesh; LoadObj fills such lists itself and works out normals where the file
 * lacks them. The Mesh constructor gives every mesh its own id and computes its bounds. Each
 * primitive is built on first request and then shared by all callers.
 */
#include "platform/render/Mesh.h"

#include <tiny_obj_loader.h>

#include <atomic>
#include <map>
#include <tuple>

namespace sky {

namespace {

std::atomic<uint64_t> g_nextMeshId{1};

// Builds triangles in any winding and turns each to face the way its vertex normals point, so
// every generator below stays simple and front faces are always counter-clockwise on screen.
struct MeshBuilder {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
        v.push_back({p, n, uv});
        return static_cast<uint32_t>(v.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        Vector3 n = v[a].normal + v[b].normal + v[c].normal;
        // In a left-handed frame a triangle that looks counter-clockwise from outside has
        // cross(c - a, b - a) pointing outwards.
        Vector3 face = glm::cross(v[c].position - v[a].position, v[b].position - v[a].position);
        // Swapping two corners reverses the winding. For the quad's first triangle, face is (0, 0,
        // -1), the same way as its normals, so the dot product is 1 and the order stays. The
        // vertex normals must therefore be right before Tri is called.
        if (glm::dot(face, n) < 0) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
    // The lists are moved out, so this has to be the builder's last call.
    std::shared_ptr<const Mesh> Make(const char* name) {
        return std::make_shared<const Mesh>(name, std::move(v), std::move(i));
    }
};

std::shared_ptr<const Mesh> BuildCube() {
    // Each face has four vertices of its own, 24 in all, because a corner needs a different normal
    // on each of its three faces.
    MeshBuilder b;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // u must not be parallel to n, or the cross product below would be zero; the top and
        // bottom faces therefore use X instead of Y.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 w = glm::cross(n, u);
        uint32_t base = static_cast<uint32_t>(b.v.size());
        // The corners go round the square: (-,-), (+,-), (+,+), (-,+). The triangles 0-1-2 and
        // 0-2-3 then share a diagonal and cover the face.
        for (int k = 0; k < 4; ++k) {
            float su = (k == 1 || k == 2) ? 0.5f : -0.5f;
            float sw = (k >= 2) ? 0.5f : -0.5f;
            b.Add(n * 0.5f + u * su + w * sw, n, {su + 0.5f, sw + 0.5f});
        }
        b.Tri(base, base + 1, base + 2);
        b.Tri(base, base + 2, base + 3);
    }
    return b.Make("Cube");
}

// A sphere of radius r whose middle band is stretched by `stretch` (a capsule for stretch > 0).
std::shared_ptr<const Mesh> BuildRound(const char* name, float r, float stretch, int rings, int segments) {
    MeshBuilder b;
    for (int y = 0; y <= rings; ++y) {
        float phi = Mathf::PI * static_cast<float>(y) / rings;  // 0 at the top
        float cy = std::cos(phi), sy = std::sin(phi);
        // With 16 rings, rows 0 to 8 move up and rows 9 to 16 move down, so the band between rows
        // 8 and 9 becomes the capsule's straight side. Radius 0.5 and stretch 1 reach from -1 to
        // 1, a height of 2.
        float offset = y <= rings / 2 ? stretch * 0.5f : -stretch * 0.5f;
        // The last column repeats the first position with u = 1 instead of 0; sharing the vertex
        // would squeeze the whole texture backwards into the final segment.
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * Mathf::PI * static_cast<float>(s) / segments;
            Vector3 n(sy * std::cos(th), cy, sy * std::sin(th));
            b.Add(n * r + Vector3(0, offset, 0), n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(y) / rings});
        }
    }
    int row = segments + 1;
    for (int y = 0; y < rings; ++y)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = y * row + s, c = a + row;
            // A pole row is a single point repeated, so the triangle with two corners on it would
            // have no area and is left out.
            if (y != 0) b.Tri(a, a + 1, c + 1);
            if (y != rings - 1) b.Tri(a, c + 1, c);
        }
    return b.Make(name);
}

std::shared_ptr<const Mesh> BuildCylinder() {
    MeshBuilder b;
    const int seg = 24;
    for (int s = 0; s <= seg; ++s) {
        float th = 2 * Mathf::PI * s / seg;
        Vector3 n(std::cos(th), 0, std::sin(th));
        // Top and bottom vertices alternate, so in the loop below a is a top vertex, a + 1 the one
        // under it, and a + 2 and a + 3 the next pair.
        b.Add(n * 0.5f + Vector3(0, 1, 0), n, {static_cast<float>(s) / seg, 1});
        b.Add(n * 0.5f + Vector3(0, -1, 0), n, {static_cast<float>(s) / seg, 0});
    }
    for (int s = 0; s < seg; ++s) {
        uint32_t a = s * 2;
        b.Tri(a, a + 1, a + 3);
        b.Tri(a, a + 3, a + 2);
    }
    // The caps repeat the rim with vertical normals, which keeps the edge hard under lighting.
    for (float side : {1.0f, -1.0f}) {
        Vector3 n(0, side, 0);
        uint32_t centre = b.Add({0, side, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(b.v.size());
        for (int s = 0; s <= seg; ++s) {
            float th = 2 * Mathf::PI * s / seg;
            b.Add({0.5f * std::cos(th), side, 0.5f * std::sin(th)}, n, {0.5f + 0.5f * std::cos(th), 0.5f + 0.5f * std::sin(th)});
        }
        for (int s = 0; s < seg; ++s) b.Tri(centre, first + s, first + s + 1);
    }
    return b.Make("Cylinder");
}

// With quad set this is one upright unit square facing -Z; otherwise it is a flat 10 by 10 grid
// facing up, 10 units wide and centred on the origin.
std::shared_ptr<const Mesh> BuildPlane(const char* name, bool quad) {
    MeshBuilder b;
    if (quad) {
        Vector3 n(0, 0, -1);
        uint32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), c = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
        uint32_t d = b.Add({0.5f, 0.5f, 0}, n, {1, 1}), e = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
        b.Tri(a, c, d);
        b.Tri(a, d, e);
        return b.Make(name);
    }
    const int cells = 10;
    Vector3 n(0, 1, 0);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({x - 5.0f, 0, z - 5.0f}, n, {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Rows are 11 vertices long, so the cell at x = 3, z = 2 starts at a = 25, and c = 36
            // lies one row further.
            uint32_t a = z * (cells + 1) + x, c = a + cells + 1;
            b.Tri(a, a + 1, c + 1);
            b.Tri(a, c + 1, c);
        }
    return b.Make(name);
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : m_name(std::move(name)), m_vertices(std::move(vertices)), m_indices(std::move(indices)), m_id(g_nextMeshId++) {
    if (!m_vertices.empty()) {
        // Starting from a real vertex keeps the origin out of the bounds of a mesh that lies away
        // from it. Without vertices m_bounds keeps its initial value.
        Vector3 mn = m_vertices[0].position, mx = mn;
        for (const auto& v : m_vertices) {
            mn = glm::min(mn, v.position);
            mx = glm::max(mx, v.position);
        }
        m_bounds = Bounds::FromMinMax(mn, mx);
    }
}

std::shared_ptr<const Mesh> Mesh::Cube() { static auto m = BuildCube(); return m; }
std::shared_ptr<const Mesh> Mesh::Sphere() { static auto m = BuildRound("Sphere", 0.5f, 0, 16, 24); return m; }
std::shared_ptr<const Mesh> Mesh::Capsule() { static auto m = BuildRound("Capsule", 0.5f, 1.0f, 16, 24); return m; }
std::shared_ptr<const Mesh> Mesh::Cylinder() { static auto m = BuildCylinder(); return m; }
std::shared_ptr<const Mesh> Mesh::Plane() { static auto m = BuildPlane("Plane", false); return m; }
std::shared_ptr<const Mesh> Mesh::Quad() { static auto m = BuildPlane("Quad", true); return m; }

// Names must match exactly, case included; others give nullptr.
std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
    if (name == "Cube") return Cube();
    if (name == "Sphere") return Sphere();
    if (name == "Capsule") return Capsule();
    if (name == "Cylinder") return Cylinder();
    if (name == "Plane") return Plane();
    if (name == "Quad") return Quad();
    return nullptr;
}

std::shared_ptr<Mesh> Mesh::LoadObj(const std::filesystem::path& file, std::string& error) {
    tinyobj::ObjReaderConfig config;
    // The normal computation below reads the indices in threes, so larger polygons have to be
    // split here.
    config.triangulate = true;
    config.vertex_color = false;
    config.mtl_search_path = "";  // materials come from our own files, never from .mtl
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(file.string(), config)) {
        error = "cannot read OBJ " + file.filename().string() + ": " +
                (reader.Error().empty() ? std::string("unreadable") : reader.Error());
        return nullptr;
    }
    const auto& attrib = reader.GetAttrib();
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // OBJ faces index position, normal and texture coordinate separately, while a mesh has one
    // index per vertex. Each distinct triple becomes one vertex. The map spans all shapes, which
    // are merged into a single mesh.
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    bool missingNormals = false;
    for (const auto& shape : reader.GetShapes()) {
        for (const auto& idx : shape.mesh.indices) {
            auto key = std::make_tuple(idx.vertex_index, idx.normal_index, idx.texcoord_index);
            auto it = seen.find(key);
            if (it != seen.end()) { indices.push_back(it->second); continue; }
            // The last of the three floats must exist: with 8 vertices there are 24, so index 7
            // ends at 23 and passes, while index 8 ends at 26 and fails.
            if (idx.vertex_index < 0 || static_cast<size_t>(idx.vertex_index) * 3 + 2 >= attrib.vertices.size()) {
                error = "OBJ " + file.filename().string() + ": face refers to a missing vertex";
                return nullptr;
            }
            MeshVertex v{};
            const float* p = &attrib.vertices[static_cast<size_t>(idx.vertex_index) * 3];
            v.position = {-p[0], p[1], p[2]};  // right-handed file into the left-handed world
            if (idx.normal_index >= 0 && static_cast<size_t>(idx.normal_index) * 3 + 2 < attrib.normals.size()) {
                const float* n = &attrib.normals[static_cast<size_t>(idx.normal_index) * 3];
                // The normal is mirrored like the position, or it would point the wrong way across
                // X.
                v.normal = {-n[0], n[1], n[2]};
            } else {
                missingNormals = true;
            }
            if (idx.texcoord_index >= 0 && static_cast<size_t>(idx.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
                const float* t = &attrib.texcoords[static_cast<size_t>(idx.texcoord_index) * 2];
                v.uv = {t[0], t[1]};
            }
            vertices.push_back(v);
            uint32_t id = static_cast<uint32_t>(vertices.size() - 1);
            seen.emplace(key, id);
            indices.push_back(id);
        }
    }
    if (indices.empty()) {
        error = "OBJ " + file.filename().string() + " has no faces";
        return nullptr;
    }
    // Mirroring the coordinates and reading them in a left-handed frame shows the same picture,
    // so the file's counter-clockwise front faces stay counter-clockwise on screen.
    if (missingNormals) {
        // One missing normal is enough to recompute them all, so those the file did give are
        // discarded too.
        for (auto& v : vertices) v.normal = Vector3(0);
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            MeshVertex &a = vertices[indices[t]], &b = vertices[indices[t + 1]], &c = vertices[indices[t + 2]];
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // larger faces pull the averaged normal further towards their own.
            Vector3 n = glm::cross(c.position - a.position, b.position - a.position);
            a.normal += n; b.normal += n; c.normal += n;
        }
        for (auto& v : vertices) v.normal = Vec::Normalized(v.normal);
    }
    return std::make_shared<Mesh>(file.stem().string(), std::move(vertices), std::move(indices));
}

}  // namespace sky
