/*
 * Copies vertex positions and indices from an object's shared mesh into the caller's arrays,
 * replacing their contents and applying no transform.
 */
#include "game/player/detail/RenderMesh.h"

#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace skyline::detail {

bool DrawnTriangles(const sky::GameObject& object, std::vector<sky::Vector3>& vertices, std::vector<int>& indices) {
    const auto* filter = object.GetComponent<sky::MeshFilter>();
    std::shared_ptr<const sky::Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
    // Leaves before touching either array, so after false they still hold the caller's earlier
    // contents.
    if (!mesh || mesh->indices().empty()) return false;
    vertices.clear();
    for (const sky::MeshVertex& v : mesh->vertices()) vertices.push_back(v.position);
    indices.assign(mesh->indices().begin(), mesh->indices().end());
    return true;
}

}  // namespace skyline::detail
