#pragma once
// Position, rotation and scale of a GameObject, relative to its parent.
// World values are derived from the chain of parents on demand; position, rotation and
// lossyScale keep their last answer until this transform or an ancestor changes (its version()
// moves), so reading them again in the same step costs a walk up the versions only.
#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace sky {

enum class Space { Self, World };

class Transform final : public Component {
public:
    Vector3 localPosition() const { return m_localPosition; }
    Quaternion localRotation() const { return m_localRotation; }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);

    Vector3 position() const;
    Quaternion rotation() const;
    // Scale of the whole chain, ignoring rotation-induced skew.
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    Vector3 localEulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    // Turns the object so +Z points along dir (world space).
    void SetForward(const Vector3& dir);

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vec3::Up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vec3::Up) { LookAt(target.position(), worldUp); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions ignore scale; vectors include it.
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Transform* parent() const { return m_parent; }
    Transform& root();
    // Keeps the world pose by default; with worldPositionStays false keeps the local values.
    // A null parent makes the object a root of its scene. Parenting under a descendant is
    // refused and logged.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path of names ("Arm/Hand").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;

    // Grows on every change of this transform or an ancestor; lets systems (physics, render)
    // detect that code moved an object since they last looked.
    uint64_t version() const;

    // A system that caches world poses (physics) watches the transforms it caches instead of
    // polling their versions: every change of a watched transform, of one of its ancestors, or
    // of its object's layer is reported to the world's subsystems through
    // Subsystem::OnTransformChanged with the transform that changed (the watched one or an
    // ancestor); the system walks down to the ones it watches. Watches are counted: each
    // AddWatch needs one RemoveWatch, before the transform is destroyed.
    void AddWatch();
    void RemoveWatch();
    // Watches on this transform itself, and whether it or a descendant is watched.
    int watchCount() const { return static_cast<int>(m_watch); }
    bool subtreeWatched() const { return m_subtreeWatch != 0; }

private:
    friend class GameObject;
    friend class World;
    // Stamps a process-wide counter, so versions stay monotonic across re-parenting.
    void Touch();
    // Stamps without telling any watcher: for a subtree cut off from its parent while it is
    // destroyed, whose cached world values must not outlive the parent.
    void Restamp();
    // Tells the subsystems when this transform or a descendant is watched.
    void ReportChange();
    // Adds delta to the subtree watch count of this transform and its ancestors.
    void AddSubtreeWatches(int delta);

    Vector3 m_localPosition{0, 0, 0};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    uint64_t m_localVersion = 0;
    uint32_t m_watch = 0;         // watches on this transform
    uint32_t m_subtreeWatch = 0;  // watches on this transform and its descendants

    // World values of a child transform and the version() they were computed at.
    static constexpr uint64_t kNotCached = UINT64_MAX;
    mutable uint64_t m_positionVersion = kNotCached;
    mutable uint64_t m_rotationVersion = kNotCached;
    mutable uint64_t m_scaleVersion = kNotCached;
    mutable Vector3 m_position{0, 0, 0};
    mutable Quaternion m_rotation{1, 0, 0, 0};
    mutable Vector3 m_scale{1, 1, 1};
};

}  // namespace sky

// GameObject's hierarchy lookups need the complete Transform, so they live here (GameObject.h
// includes this header), whichever of the two headers a file includes first.
namespace sky {

template <class T, class F> void GameObject::VisitChildren(bool includeInactive, F&& f) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive())
            if (!f(t)) return;
    for (Transform* child : m_transform->children()) child->gameObject().VisitChildren<T>(includeInactive, f);
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitChildren<T>(includeInactive, [&](T* t) { if (!found) found = t; return false; });
    return found;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitChildren<T>(includeInactive, [&](T* t) { out.push_back(t); return true; });
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace sky
