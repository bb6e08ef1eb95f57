#pragma once
// The base of every collider. A collider takes part in physics while it is enabled and its
// object is active; its layer is its object's layer.
//
// Fields can change at run time (size, center, radius, height, direction, isTrigger, material,
// mesh): the collision shape follows at the next sync (see PhysicsWorld.h), at once when
// changed through the setters. Sizes follow the transform's lossy scale. A negative or
// non-finite size logs one console error and the collider keeps its last valid shape (no
// shape at all when it never had one).
//
// Attachment: a collider belongs to the nearest Rigidbody on its object or an ancestor. The
// non-trigger colliders of a body form one compound body; triggers and mesh colliders stay
// separate objects that follow their transforms. A collider without a body is static and
// follows its transform when code moves it.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Bounds.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Registry.h"

#include <memory>

namespace sky {

class Rigidbody;
struct TriangleMesh;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// A collider's shape in its object's local space, before scale.
struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};     // box
    float radius = 0.5f;       // sphere, capsule
    float height = 2.0f;       // capsule: total, end caps included
    int direction = 1;         // capsule axis: 0 X, 1 Y, 2 Z
    const TriangleMesh* mesh = nullptr;
    friend bool operator==(const ColliderGeometry&, const ColliderGeometry&) = default;
};

namespace detail {
struct ColliderProxy;
struct PhysicsAccess;
}  // namespace detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    // Friction and bounciness; none means the default material (0.6, 0.6, 0).
    AssetRef<PhysicMaterial> material;

    void SetIsTrigger(bool trigger);
    void SetMaterial(std::shared_ptr<PhysicMaterial> m);
    const PhysicMaterial* sharedMaterial() const { return material.get(); }

    // The rigid body this collider moves with, or nullptr (static).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider (scale and rotation applied).
    Bounds bounds() const;
    // The point of the collider nearest to `position` (world space); `position` itself when
    // it lies inside. Meshes give the nearest point on their surface.
    Vector3 ClosestPoint(const Vector3& position) const;
    // Casts a ray against this collider only, whatever its layer; false while it is disabled.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // The current shape description (fields as they are now).
    virtual ColliderGeometry Geometry() const = 0;
    // Whether the collider takes part in physics now (enabled, active, registered).
    bool isRegistered() const { return m_proxy != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    Collider() = default;
    // Setters call this so the shape follows at once.
    void ApplyChanges();

private:
    friend struct detail::PhysicsAccess;
    detail::ColliderProxy* m_proxy = nullptr;
};

}  // namespace sky
