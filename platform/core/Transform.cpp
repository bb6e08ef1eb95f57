/*
 * Works out where objects are in the world from per-node local position, rotation and scale, and
 * edits the parent-child tree. World setters convert into the parent's space and end in the local
 * setters, which stamp the node with a fresh number from one shared counter. Children aren't
 * visited on a change: their world getters compare a cached version with the newest stamp up the
 * parent chain and recompute on a mismatch. Watch counts, summed up the tree, decide whether a
 * change is also reported to the world's systems.
 */
#include "platform/core/Transform.h"

#include "platform/core/Assert.h"
#include "platform/core/Console.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>

namespace sky {

namespace {
// Relaxed order is enough: what counts is that each stamp is unique and larger than those before,
// not the ordering of other memory.
std::atomic<uint64_t> g_transformStamp{0};

// An axis with (nearly) zero scale gives 0 instead of infinity or NaN: (4, 5, 6) by (2, 0, 3) is
// (2, 0, 2).
Vector3 SafeDivide(const Vector3& v, const Vector3& by) {
    Vector3 out;
    for (int i = 0; i < 3; ++i) out[i] = std::fabs(by[i]) > 1e-12f ? v[i] / by[i] : 0.0f;
    return out;
}
}  // namespace

// Must follow every write to a local value, or this node and its descendants keep serving stale
// cached world values.
void Transform::Touch() {
    m_localVersion = g_transformStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    if (m_subtreeWatch) ReportChange();
}

// Invalidates caches like Touch(), but tells no system.
void Transform::Restamp() { m_localVersion = g_transformStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

// Systems receive the transform that changed, which may be just an ancestor of the watched one.
void Transform::ReportChange() {
    // By index: a system may create another one while it looks.
    auto& systems = gameObject().world().systems();
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnTransformChanged(*this);
}

// Keeps m_subtreeWatch equal to the watches on a node plus those on its descendants, so a watch on
// a grandchild raises three counters by one.
void Transform::AddSubtreeWatches(int delta) {
    for (Transform* t = this; t; t = t->m_parent) {
        SKY_ASSERT(delta >= 0 || t->m_subtreeWatch >= static_cast<uint32_t>(-delta));
        // Goes through a signed 64-bit sum so that a negative delta subtracts.
        t->m_subtreeWatch = static_cast<uint32_t>(static_cast<int64_t>(t->m_subtreeWatch) + delta);
    }
}

void Transform::AddWatch() {
    ++m_watch;
    AddSubtreeWatches(1);
}

void Transform::RemoveWatch() {
    SKY_ASSERT(m_watch > 0);
    // An unmatched call changes no counter, even where the assertion lets execution continue.
    if (m_watch == 0) return;
    --m_watch;
    AddSubtreeWatches(-1);
}

// The newest stamp from here to the root: own 5 under a parent stamped 9 gives 9, and the next
// change anywhere in the chain exceeds that. A new parent alone might not alter the maximum, which
// is why SetParent stamps the node too.
uint64_t Transform::version() const {
    uint64_t v = m_localVersion;
    for (const Transform* t = m_parent; t; t = t->m_parent) v = std::max(v, t->m_localVersion);
    return v;
}

void Transform::SetLocalPosition(const Vector3& p) {
    m_localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    m_localRotation = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    m_localScale = s;
    Touch();
}

// The cached world values are computed exactly as they would be afresh, so a cached answer is
// bit for bit the uncached one. Stamps only grow, so a changed chain never matches an old version.
Vector3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    const uint64_t v = version();
    if (v != m_positionVersion) {
        m_position = m_parent->TransformPoint(m_localPosition);
        m_positionVersion = v;
    }
    return m_position;
}

Quaternion Transform::rotation() const {
    if (!m_parent) return m_localRotation;
    const uint64_t v = version();
    if (v != m_rotationVersion) {
        Quaternion q = m_localRotation;
        // Ancestors multiply on the left, so the innermost rotation applies first.
        for (const Transform* t = m_parent; t; t = t->m_parent) q = t->m_localRotation * q;
        m_rotation = q;
        m_rotationVersion = v;
    }
    return m_rotation;
}

// Multiplies scales axis by axis and ignores rotations, so under a rotated, unevenly scaled parent
// it is an approximation.
Vector3 Transform::lossyScale() const {
    if (!m_parent) return m_localScale;
    const uint64_t v = version();
    if (v != m_scaleVersion) {
        Vector3 s = m_localScale;
        for (const Transform* t = m_parent; t; t = t->m_parent) s *= t->m_localScale;
        m_scale = s;
        m_scaleVersion = v;
    }
    return m_scale;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p); }

// Takes the parent's rotation off the left: with the parent at 30 degrees and a wanted 90 about
// the same axis, the local rotation is 60.
void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * glm::normalize(q) : q);
}

// Each half depends on the parent alone, so their order doesn't affect the result; a watched
// transform is reported twice.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::eulerAngles() const { return Quat::EulerAngles(rotation()); }
Vector3 Transform::localEulerAngles() const { return Quat::EulerAngles(m_localRotation); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quat::Euler(degrees)); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }

Vector3 Transform::forward() const { return rotation() * Vec3::Forward; }
Vector3 Transform::right() const { return rotation() * Vec3::Right; }
Vector3 Transform::up() const { return rotation() * Vec3::Up; }
void Transform::SetForward(const Vector3& dir) {
    // A direction shorter than about 1e-6 has no usable heading, so the rotation stays.
    if (glm::length2(dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, Vec3::Up));
}

// In Self space the delta is turned but not scaled, so its length is in world units whatever the
// object's scale.
void Transform::Translate(const Vector3& delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (relativeTo == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    // Swings the offset from the point: (1, 0, 0) turned 180 degrees about y around the origin
    // lands on (-1, 0, 0). The next line turns the object by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 dir = worldTarget - position();
    if (glm::length2(dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

// Scales, rotates, then moves, level by level up to the root: (1, 0, 0) with scale 2, no rotation
// and position (5, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = m_localRotation * (m_localScale * local) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down, each step reversed: (7 - 5) / 2 = 1. A zero-scaled
// axis comes back as 0.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    return SafeDivide(glm::inverse(m_localRotation) * (p - m_localPosition), m_localScale);
}

Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }

// Like TransformPoint without the positions; unlike TransformDirection, scale changes the length.
Vector3 Transform::TransformVector(const Vector3& local) const {
    Vector3 v = m_localRotation * (m_localScale * local);
    return m_parent ? m_parent->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    Vector3 v = m_parent ? m_parent->InverseTransformVector(world) : world;
    return SafeDivide(glm::inverse(m_localRotation) * v, m_localScale);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = glm::translate(Matrix4x4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(Matrix4x4(1.0f), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

// Needs a non-zero scale on each axis up the chain, since a flattened matrix has no inverse.
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

// Descends one name per step, taking the first unreleased child that matches, without
// backtracking: with two children "Arm", "Arm/Hand" looks inside the first. Empty parts are
// skipped, so "Arm//Hand" is the same path.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : t->m_children)
            if (c->gameObject().name() == name && !c->gameObject().m_released) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    // A path without any name, such as "/", finds nothing rather than this transform.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// Counts a transform as its own child, which SetParent uses to refuse parenting to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (m_parent) {
        auto it = std::find(m_parent->m_children.begin(), m_parent->m_children.end(), this);
        return static_cast<int>(it - m_parent->m_children.begin());
    }
    int index = 0;
    // Roots have no child list, so the index counts the unreleased roots earlier in the scene's
    // list.
    for (const auto& go : gameObject().scene().objects()) {
        if (&go->transform() == this) return index;
        if (!go->transform().m_parent && !go->m_released) ++index;
    }
    return 0;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& go = gameObject();
    if (parent == m_parent) return;
    // A cycle would make every walk up the parent chain endless.
    if (parent && parent->IsChildOf(*this)) {
        LogError("Transform.SetParent: '" + go.name() + "' can't go under '" + parent->gameObject().name() +
                 "', which is itself or one of its descendants");
        return;
    }
    if (go.m_removing || (parent && parent->gameObject().m_removing)) {
        LogError("Transform.SetParent: '" + go.name() + "' can't be re-parented while it or its new parent is being destroyed");
        return;
    }
    if (go.isLive()) go.world().NoteHierarchyChange();
    // Read before m_parent changes, as these values come from the old chain.
    Vector3 worldPos = position(), worldScale = lossyScale();
    Quaternion worldRot = rotation();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The whole subtree's watches leave the old ancestors here and join the new ones below.
        if (m_subtreeWatch) m_parent->AddSubtreeWatches(-static_cast<int>(m_subtreeWatch));
        m_parent->Touch();
    }
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        if (m_subtreeWatch) parent->AddSubtreeWatches(static_cast<int>(m_subtreeWatch));
    }
    // Otherwise the local values stay and the object moves with its new parent. The fields are
    // written directly so that the single Touch() below covers all three.
    if (worldPositionStays) {
        m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * worldRot) : worldRot;
        m_localScale = parent ? SafeDivide(worldScale, parent->lossyScale()) : worldScale;
    }
    Touch();
    // An object that isn't live just takes over the parent's scene, with no list move or
    // activation.
    if (!go.m_live) {
        if (parent) go.m_scene = &parent->gameObject().scene();
        return;
    }
    if (parent) {
        // A child lives in its parent's scene, after its parent in the scene's list.
        Scene& target = parent->gameObject().scene();
        bool move = &target != &go.scene();
        if (!move) {
            const auto& list = target.objects();
            auto self = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &go; });
            auto par = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &parent->gameObject(); });
            // Within one scene, a move is needed when the parent sits later in the list than the
            // child.
            move = par > self;
        }
        if (move) go.world().MoveSubtreeToScene(go, target);
    }
    // Without a parent, nothing above can hold the object inactive.
    go.RefreshActiveInHierarchy(!parent || parent->gameObject().activeInHierarchy());
}

}  // namespace sky
