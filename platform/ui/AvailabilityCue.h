#pragma once
// Shows at a glance whether an on-screen control can act now: while `available` is inactive in
// its hierarchy (the zip button's rooftop-edge marker, say), the control's CanvasGroup fades
// to `unavailableAlpha`, and it comes back to full once `available` shows again. The control
// still takes presses either way; only how it looks changes. Without `available` the control
// stays at full alpha. A CanvasGroup is added to the object when it has none.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sky {

class CanvasGroup;
template <class T> class TypeBuilder;

class AvailabilityCue : public Component {
public:
    Ref<GameObject> available;
    // 0..1: the group's alpha while `available` is hidden.
    float unavailableAlpha = 0.45f;

    // True while `available` shows (or is not set).
    bool isAvailable() const;

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<AvailabilityCue>& t);

private:
    Ref<CanvasGroup> m_group;
};

}  // namespace sky
