/*
 * Drives the alpha of a CanvasGroup from whether another object is active. Start finds or adds the
 * group, and LateUpdate then compares and writes the alpha on each pass.
 */
#include "platform/ui/AvailabilityCue.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/CanvasGroup.h"

namespace sky {

bool AvailabilityCue::isAvailable() const {
    const GameObject* a = available.Get();
    return !a || a->activeInHierarchy();
}

void AvailabilityCue::Start() {
    CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
    m_group.Reset(group ? group : gameObject().AddComponent<CanvasGroup>());
    // Applies the right alpha at once instead of leaving the old one until the next LateUpdate.
    LateUpdate();
}

void AvailabilityCue::LateUpdate() {
    CanvasGroup* group = m_group.Get();
    // Nothing to fade before Start has run or once the group is gone.
    if (!group) return;
    const float alpha = isAvailable() ? 1.0f : Mathf::Clamp01(unavailableAlpha);
    // Only on a change: a group's alpha is part of the laid-out state.
    if (group->alpha != alpha) group->alpha = alpha;
}

void AvailabilityCue::Reflect(TypeBuilder<AvailabilityCue>& t) {
    t.Field("available", &AvailabilityCue::available).Field("unavailableAlpha", &AvailabilityCue::unavailableAlpha);
}

}  // namespace sky
