#pragma once
// Triangle geometry for mesh colliders: a content asset.
//
// File format (JSON, conventionally content/meshes/<Name>.json):
//   { "vertices": [x0, y0, z0, x1, y1, z1, ...],   // or [[x0, y0, z0], [x1, y1, z1], ...]
//     "indices":  [0, 1, 2, ...] }                 // three per triangle
// Coordinates are in the object's local space, metres. Triangles face the side from which
// (v1 - v0) x (v2 - v0) points; rays hit the front faces only. Every value must be finite,
// every index in range; there must be at least one triangle.
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/reflect/FieldTraits.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sky {

struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<int> indices;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Checks the rules above; false with `error` set.
    bool Validate(std::string& error) const;

    static std::shared_ptr<TriangleMesh> FromJson(const nlohmann::json& doc, std::string& error);
    static std::shared_ptr<TriangleMesh> Load(const std::filesystem::path& file, std::string& error);

    // Bullet's acceleration structure for this mesh, built on first use and shared by every
    // collider that uses the mesh (module internal).
    std::shared_ptr<void> collisionCache;
};

template <> struct FieldTraits<AssetRef<TriangleMesh>> {
    static std::string Name() { return "TriangleMesh"; }
    static void Read(AssetRef<TriangleMesh>& a, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const AssetRef<TriangleMesh>& a, const SaveContext&) {
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};

}  // namespace sky
