#pragma once
// A static triangle-mesh collider from a mesh asset (see TriangleMesh.h), in its object's
// local space with the transform's scale. Meant for level geometry: it never becomes part of
// a dynamic body (on a dynamic body it logs an error and stays a separate object that only
// follows its transform). Rays hit front faces only.
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace sky {

class MeshCollider final : public Collider {
public:
    AssetRef<TriangleMesh> mesh;

    void SetMesh(std::shared_ptr<TriangleMesh> m) {
        mesh.asset = std::move(m);
        mesh.path.clear();
        ApplyChanges();
    }

    ColliderGeometry Geometry() const override {
        ColliderGeometry g;
        g.shape = ColliderShape::Mesh;
        g.mesh = mesh.get();
        return g;
    }
    static void Reflect(TypeBuilder<MeshCollider>& t) { t.Field("mesh", &MeshCollider::mesh); }
};

}  // namespace sky
