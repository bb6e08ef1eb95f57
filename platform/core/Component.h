#pragma once
// Behaviour attached to a GameObject. Override the lifecycle hooks you need; the engine calls
// them in the order of the frame (docs/architecture.md: "One frame" and "Engine rules").
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace sky {

class GameObject;
class Transform;
class World;
class Collider;   // platform/physics
struct Collision; // platform/physics
struct TypeInfo;  // platform/reflect

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Disabled components get no Update/FixedUpdate/LateUpdate; routines keep running.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The registered type of this component (never null once added through the registry or
    // AddComponent of a registered type).
    const TypeInfo* Type() const { return m_type; }
    const char* TypeName() const;

    // Lookups on this component's object (see GameObject for the rules).
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines owned by this component: they end when it is destroyed or its object is
    // deactivated, never because the component changed state otherwise.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls of a registered zero-argument operation by name, in game seconds.
    // An unknown name logs an error and schedules nothing.
    void Invoke(std::string_view operation, float delaySeconds);
    void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

    // Lifecycle hooks. The default FixedUpdate, Update and LateUpdate tell the engine that the
    // type does not use the hook, so it stops calling it; an override need not (and should not)
    // call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Physics notices (platform/physics dispatches them). Like the frame hooks, the defaults
    // tell the dispatcher that the type does not use the notice, so it stops delivering it.
    virtual void OnTriggerEnter(Collider& other);
    virtual void OnTriggerStay(Collider& other);
    virtual void OnTriggerExit(Collider& other);
    virtual void OnCollisionEnter(const Collision& collision);
    virtual void OnCollisionStay(const Collision& collision);
    virtual void OnCollisionExit(const Collision& collision);
    enum ContactNotice : uint8_t {
        kTriggerEnterNotice = 1,
        kTriggerStayNotice = 2,
        kTriggerExitNotice = 4,
        kCollisionEnterNotice = 8,
        kCollisionStayNotice = 16,
        kCollisionExitNotice = 32,
    };
    // Whether the type may implement the notice (false once its default version ran).
    bool mayHandle(ContactNotice notice) const { return (m_contactNotices & notice) != 0; }
    // Root motion hand-off from an Animator on the same object. Return false when the
    // component does not take root motion (the default), so the animator applies it itself.
    // Like the frame hooks, the default tells the animator that the type does not take root
    // motion, so it stops offering it.
    virtual bool OnAnimatorMove();
    // Whether the type may take root motion (false once its default OnAnimatorMove ran).
    bool mayTakeRootMotion() const { return (m_hooks & kHookAnimatorMove) != 0; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    const TypeInfo* m_type = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable delivered and OnDisable not yet

    // Frame-loop bookkeeping, owned by World.
    enum : uint8_t { kHookFixed = 1, kHookUpdate = 2, kHookLate = 4, kHookAnimatorMove = 8 };
    uint8_t m_hooks = kHookFixed | kHookUpdate | kHookLate | kHookAnimatorMove;  // hooks this type overrides (as far as known)
    uint8_t m_contactNotices = 0x3F;                          // ContactNotice bits, as far as known
    bool m_removing = false;                                   // OnDisable/OnDestroy under way or done
    int32_t m_listSlot[4] = {-1, -1, -1, -1};                  // index in each of World's callback lists
    int32_t m_routineHead = -1;                                // first routine slot owned by this component
    uint32_t m_invokeCount = 0;                                // scheduled delayed calls
};

}  // namespace sky

#include "platform/core/GameObject.h"

namespace sky {
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inactive) const {
    return m_gameObject->GetComponentInChildren<T>(inactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inactive) const {
    return m_gameObject->GetComponentsInChildren<T>(inactive);
}
}  // namespace sky
