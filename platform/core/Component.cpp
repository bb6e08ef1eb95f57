/*
 * Connects a component to its object and world. The default hooks clear their own bit in a mask,
 * which is how the callers learn to stop calling them, while routines and delayed calls are
 * forwarded to the world with this component as their owner. The shortcuts to the object need the
 * component to be attached.
 */
#include "platform/core/Component.h"

#include "platform/core/World.h"
#include "platform/core/detail/TypeName.h"
#include "platform/reflect/Registry.h"

#include <cmath>

namespace sky {

Component::~Component() = default;

// The engine calls these only until it learns that the type does not override them.
void Component::FixedUpdate() { m_hooks &= static_cast<uint8_t>(~kHookFixed); }
// The mask belongs to this instance and starts with all four bits set: 15 becomes 13 here. An
// override that calls this version clears its own bit too.
void Component::Update() { m_hooks &= static_cast<uint8_t>(~kHookUpdate); }
void Component::LateUpdate() { m_hooks &= static_cast<uint8_t>(~kHookLate); }
// After this mayHandle() returns false for the notice, and the other five bits keep their state.
void Component::OnTriggerEnter(Collider&) { m_contactNotices &= static_cast<uint8_t>(~kTriggerEnterNotice); }
void Component::OnTriggerStay(Collider&) { m_contactNotices &= static_cast<uint8_t>(~kTriggerStayNotice); }
void Component::OnTriggerExit(Collider&) { m_contactNotices &= static_cast<uint8_t>(~kTriggerExitNotice); }
bool Component::OnAnimatorMove() {
    m_hooks &= static_cast<uint8_t>(~kHookAnimatorMove);
    return false;
}
void Component::OnCollisionEnter(const Collision&) { m_contactNotices &= static_cast<uint8_t>(~kCollisionEnterNotice); }
void Component::OnCollisionStay(const Collision&) { m_contactNotices &= static_cast<uint8_t>(~kCollisionStayNotice); }
void Component::OnCollisionExit(const Collision&) { m_contactNotices &= static_cast<uint8_t>(~kCollisionExitNotice); }

// These accessors follow the object pointer unchecked. It is still null while a constructor runs,
// so they can be used from Awake on but not there.
Transform& Component::transform() const { return m_gameObject->transform(); }
World& Component::world() const { return m_gameObject->world(); }
const std::string& Component::name() const { return m_gameObject->name(); }
const std::string& Component::tag() const { return m_gameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // The flag is stored before the world is told, because the world receives only the component
    // and has to find the new state in it. On an object that is not live the flag changes and
    // nothing is notified.
    m_enabled = enabled;
    if (m_gameObject && m_gameObject->isLive()) {
        world().NoteHierarchyChange();
        world().RefreshComponentState(*this);
    }
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

// typeid on the object itself names the most derived class, so an unregistered type still gets a
// readable name in messages.
const char* Component::TypeName() const { return m_type ? m_type->name.c_str() : detail::ShortTypeNameCStr(typeid(*this)); }

RoutineHandle Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { world().StopRoutine(handle); }
void Component::StopAllRoutines() { world().StopRoutines(*this); }

// The final 0 is the repeat interval and means a single call; InvokeRepeating refuses 0, so the
// two cases stay distinct.
void Component::Invoke(std::string_view operation, float delaySeconds) { world().ScheduleInvoke(*this, operation, delaySeconds, 0); }

void Component::InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the second test stops infinity.
    if (!(repeatSeconds > 0) || !std::isfinite(repeatSeconds)) {
        world().console().Error(std::string(TypeName()) + ".InvokeRepeating: '" + std::string(operation) +
                                "' needs a repeat interval above 0 seconds; nothing scheduled");
        return;
    }
    world().ScheduleInvoke(*this, operation, delaySeconds, repeatSeconds);
}

void Component::CancelInvoke(std::string_view operation) { world().CancelInvokes(*this, operation); }
// No operation name means the delayed calls of this component are cancelled whatever their
// operation.
void Component::CancelInvoke() { world().CancelInvokes(*this, std::nullopt); }
bool Component::IsInvoking(std::string_view operation) const { return world().IsInvoking(*this, operation); }

}  // namespace sky
