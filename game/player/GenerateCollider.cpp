#include "game/player/GenerateCollider.h"

#include "game/player/detail/RenderMesh.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"

namespace skyline {

using namespace sky;

namespace {
// The physics copy of what the renderer draws.
std::shared_ptr<TriangleMesh> CollisionMeshOf(const GameObject& object) {
    auto tri = std::make_shared<TriangleMesh>();
    if (!detail::DrawnTriangles(object, tri->vertices, tri->indices)) return nullptr;
    return tri;
}
}  // namespace

void GenerateCollider::Collect() {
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
        if (auto mesh = CollisionMeshOf(object)) collider->SetMesh(std::move(mesh));
    }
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
