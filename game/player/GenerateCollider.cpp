/*
 * Both actions rebuild Obj through Collect, work through it and end by destroying this component,
 * so a completed run uses the tool up. Each generated collider gets its own copy of the mesh
 * geometry and does not share the renderer's buffers.
 */
#include "game/player/GenerateCollider.h"

#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace skyline {

using namespace sky;

namespace {
// The physics copy of what the renderer draws; nullptr without a MeshFilter or triangles.
std::shared_ptr<TriangleMesh> CollisionMeshOf(const GameObject& object) {
    const auto* filter = object.GetComponent<MeshFilter>();
    std::shared_ptr<const Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh || mesh->indices().empty()) return nullptr;
    auto tri = std::make_shared<TriangleMesh>();
    tri->vertices.reserve(mesh->vertices().size());
    // Vertex order must be kept, because the index list is copied unchanged and refers to these
    // positions.
    for (const MeshVertex& v : mesh->vertices()) tri->vertices.push_back(v.position);
    tri->indices.assign(mesh->indices().begin(), mesh->indices().end());
    return tri;
}
}  // namespace

void GenerateCollider::Collect() {
    // Without the clear, a second action would list the same renderers twice.
    Obj.clear();
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) Obj.emplace_back(r);
}

void GenerateCollider::Generate_Collider() {
    Collect();
    for (const auto& r : Obj) {
        GameObject& object = r->gameObject();
        // Already generated once: leave everything, tool included, as it is.
        if (object.GetComponent<MeshCollider>()) return;
        auto* collider = object.AddComponent<MeshCollider>();
        // An object without usable geometry keeps its new collider with no mesh set, and a later
        // Generate_Collider stops at it like at any other.
        if (auto mesh = CollisionMeshOf(object)) collider->SetMesh(std::move(mesh));
    }
    // Must stay last: this object is gone afterwards, so no member may be touched.
    world().DestroyImmediate(*this);
}

void GenerateCollider::Remove_Colliders() {
    Collect();
    for (const auto& r : Obj)
        if (MeshCollider* c = r->gameObject().GetComponent<MeshCollider>()) world().DestroyImmediate(*c);
    world().DestroyImmediate(*this);
}

void GenerateCollider::Reflect(TypeBuilder<GenerateCollider>& t) {
    t.Field("Obj", &GenerateCollider::Obj)
        .Op("Generate_Collider", &GenerateCollider::Generate_Collider)
        .Op("Remove_Colliders", &GenerateCollider::Remove_Colliders);
}

}  // namespace skyline
