/*
 * Turns a JSON document into a TriangleMesh and checks that its geometry can be used. Load reads
 * the file through LoadJsonAsset, which calls FromJson; that runs ReadMesh, which fills the arrays
 * and finishes with Validate. Failures inside ReadMesh travel as LoadError and become an error
 * string with a null result, so a caller does not receive a half-filled mesh.
 */
#include "platform/physics/TriangleMesh.h"

#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/detail/AssetJson.h"
#include "platform/reflect/JsonReader.h"
#include "platform/reflect/LoadContext.h"

#include <cmath>

namespace sky {

// Stops at the first problem found. An empty vertex list needs no test of its own: at least three
// indices exist by then, and the first cannot be in range.
bool TriangleMesh::Validate(std::string& error) const {
    if (indices.empty() || indices.size() % 3 != 0) {
        error = "the mesh needs a whole number of triangles (three indices each), at least one";
        return false;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& v = vertices[i];
        // A finite JSON number can still overflow a float: 1e300 becomes infinity and is caught
        // here.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            error = "vertex " + std::to_string(i) + " is not finite";
            return false;
        }
    }
    // With 3 vertices the valid indices are 0 to 2, so a 3 is reported with its place in the
    // array.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
            error = "index " + std::to_string(i) + " (" + std::to_string(indices[i]) + ") is not a vertex";
            return false;
        }
    return true;
}

namespace {

void ReadMesh(JsonReader& r, const nlohmann::json& doc, TriangleMesh& mesh) {
    if (!doc.is_object()) r.Fail("expected an object with \"vertices\" and \"indices\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "vertices" && it.key() != "indices") {
            // Kept in a named variable so the key is still part of the path when Fail reports it.
            auto atUnknownKey = r.Enter(it.key());
            r.Fail("unknown key");
        }
    for (const char* key : {"vertices", "indices"}) {
        auto atArray = r.Enter(key);
        // Must come before the lookups below, since indexing a const JSON object with a missing
        // key is undefined.
        if (!doc.contains(key) || !doc[key].is_array()) r.Fail("expected an array");
    }
    const nlohmann::json& vertices = doc["vertices"];
    const nlohmann::json& indices = doc["indices"];
    {
        auto atVertices = r.Enter("vertices");
        // The first element picks the layout, and mixing fails: in [[0, 0, 0], 1] element 1 is
        // refused. An empty array takes the flat branch and is left to Validate.
        if (!vertices.empty() && vertices[0].is_array()) {
            r.ForEachElement(vertices, [&](const nlohmann::json& p, size_t) {
                if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                    r.Fail("expected [x, y, z]");
                mesh.vertices.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            });
        } else {
            if (vertices.size() % 3 != 0) r.Fail("expected x, y, z for every vertex (a multiple of three numbers)");
            // Types are checked before converting, because get<float> on a string throws a JSON
            // library exception that FromJson does not catch.
            r.ForEachElement(vertices, [&](const nlohmann::json& n, size_t) {
                if (!n.is_number()) r.Fail("expected a number");
            });
            for (size_t i = 0; i < vertices.size(); i += 3)
                mesh.vertices.emplace_back(vertices[i].get<float>(), vertices[i + 1].get<float>(),
                                           vertices[i + 2].get<float>());
        }
    }
    {
        auto atIndices = r.Enter("indices");
        r.ForEachElement(indices, [&](const nlohmann::json& n, size_t) {
            if (!n.is_number_integer()) r.Fail("expected an integer");
            // Read as 64 bits so that 3000000000 is refused instead of wrapping in the cast to
            // int. The vertex count is compared later, in Validate.
            const int64_t value = n.get<int64_t>();
            if (value < 0 || value > INT32_MAX) r.Fail(std::to_string(value) + " is not a vertex");
            mesh.indices.push_back(static_cast<int>(value));
        });
    }
    std::string why;
    // Runs outside the Enter scopes, so the path is the document root and the message itself names
    // the vertex or index.
    if (!mesh.Validate(why)) r.Fail(why);
}

}  // namespace

std::shared_ptr<TriangleMesh> TriangleMesh::FromJson(const nlohmann::json& doc, std::string& error) {
    auto mesh = std::make_shared<TriangleMesh>();
    // The file is named by the caller (LoadJsonAsset); the error starts at the JSON path.
    JsonReader r("");
    try {
        ReadMesh(r, doc, *mesh);
    } catch (const LoadError& e) {
        // An empty path means the root and is shown as "/".
        error = (e.jsonPath().empty() ? "/" : e.jsonPath()) + ": " + e.message();
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<TriangleMesh> TriangleMesh::Load(const std::filesystem::path& file, std::string& error) {
    return detail::LoadJsonAsset<TriangleMesh>(file, error, [](const nlohmann::json& doc, std::string& err) {
        return FromJson(doc, err);
    });
}

void FieldTraits<AssetRef<TriangleMesh>>::Read(AssetRef<TriangleMesh>& a, const nlohmann::json& j, LoadContext& c) {
    detail::ReadPhysicsAssetRef(a, j, c);
}

}  // namespace sky
