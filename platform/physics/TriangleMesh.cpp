#include "platform/physics/TriangleMesh.h"

#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/detail/AssetJson.h"
#include "platform/reflect/LoadContext.h"

#include <cmath>

namespace sky {

bool TriangleMesh::Validate(std::string& error) const {
    if (indices.empty() || indices.size() % 3 != 0) {
        error = "the mesh needs a whole number of triangles (three indices each), at least one";
        return false;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            error = "vertex " + std::to_string(i) + " is not finite";
            return false;
        }
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
            error = "index " + std::to_string(i) + " (" + std::to_string(indices[i]) + ") is not a vertex";
            return false;
        }
    return true;
}

std::shared_ptr<TriangleMesh> TriangleMesh::FromJson(const nlohmann::json& doc, std::string& error) {
    if (!doc.is_object()) {
        error = "/: expected an object with \"vertices\" and \"indices\"";
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "vertices" && it.key() != "indices") {
            error = "/" + it.key() + ": unknown key";
            return nullptr;
        }
    auto v = doc.find("vertices");
    auto ix = doc.find("indices");
    if (v == doc.end() || !v->is_array()) {
        error = "/vertices: expected an array";
        return nullptr;
    }
    if (ix == doc.end() || !ix->is_array()) {
        error = "/indices: expected an array";
        return nullptr;
    }
    auto mesh = std::make_shared<TriangleMesh>();
    bool nested = !v->empty() && (*v)[0].is_array();
    if (nested) {
        for (size_t i = 0; i < v->size(); ++i) {
            const auto& p = (*v)[i];
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
                error = "/vertices/" + std::to_string(i) + ": expected [x, y, z]";
                return nullptr;
            }
            mesh->vertices.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        }
    } else {
        if (v->size() % 3 != 0) {
            error = "/vertices: expected x, y, z for every vertex (a multiple of three numbers)";
            return nullptr;
        }
        for (size_t i = 0; i < v->size(); ++i)
            if (!(*v)[i].is_number()) {
                error = "/vertices/" + std::to_string(i) + ": expected a number";
                return nullptr;
            }
        for (size_t i = 0; i < v->size(); i += 3)
            mesh->vertices.emplace_back((*v)[i].get<float>(), (*v)[i + 1].get<float>(), (*v)[i + 2].get<float>());
    }
    for (size_t i = 0; i < ix->size(); ++i) {
        const auto& n = (*ix)[i];
        if (!n.is_number_integer()) {
            error = "/indices/" + std::to_string(i) + ": expected an integer";
            return nullptr;
        }
        int64_t value = n.get<int64_t>();
        if (value < 0 || value > INT32_MAX) {
            error = "/indices/" + std::to_string(i) + ": " + std::to_string(value) + " is not a vertex";
            return nullptr;
        }
        mesh->indices.push_back(static_cast<int>(value));
    }
    std::string why;
    if (!mesh->Validate(why)) {
        error = "/: " + why;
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
