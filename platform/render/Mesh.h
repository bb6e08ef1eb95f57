#pragma once
// Triangle meshes: the primitives (cube, sphere, capsule, cylinder, plane, quad) and OBJ files
// from content/ ("meshes/Car.obj"). Sizes follow common engine conventions: the cube, sphere
// and cylinder span one unit; the capsule is 2 high and 1 wide; the plane is 10x10 on XZ
// facing up; the quad is 1x1 on XY facing -Z (towards a camera looking along +Z).
#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

class Mesh {
public:
    Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

    const std::string& name() const { return m_name; }
    const std::vector<MeshVertex>& vertices() const { return m_vertices; }
    // Three per triangle, counter-clockwise seen from outside in this left-handed frame's view.
    const std::vector<uint32_t>& indices() const { return m_indices; }
    const Bounds& bounds() const { return m_bounds; }
    size_t triangleCount() const { return m_indices.size() / 3; }
    uint64_t id() const { return m_id; }

    // Shared primitive meshes, built once per process.
    static std::shared_ptr<const Mesh> Cube();
    static std::shared_ptr<const Mesh> Sphere();
    static std::shared_ptr<const Mesh> Capsule();
    static std::shared_ptr<const Mesh> Cylinder();
    static std::shared_ptr<const Mesh> Plane();
    static std::shared_ptr<const Mesh> Quad();
    // "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"; nullptr for any other name.
    static std::shared_ptr<const Mesh> Primitive(std::string_view name);

    // Reads a Wavefront OBJ file (all its shapes as one mesh, polygons triangulated, normals
    // computed when the file has none). The file's right-handed coordinates are mirrored on
    // X into this engine's left-handed frame. nullptr with `error` set on failure.
    static std::shared_ptr<Mesh> LoadObj(const std::filesystem::path& file, std::string& error);

private:
    std::string m_name;
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    Bounds m_bounds;
    uint64_t m_id;
};

}  // namespace sky
