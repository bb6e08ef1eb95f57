/*
 * Flips an on/off state on a release inside the widget or on a press by name, keeping the
 * checkmark object's active state in step.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Registry.h"

namespace sky {

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    if (GameObject* c = checkmark.Get()) c->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    bool changed = on != isOn;
    SetIsOnWithoutNotify(on);
    if (changed) onValueChanged.Invoke();
}

void Toggle::OnPointerUp(const Vector2&, bool inside) {
    if (inside) Press();
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn);
    return true;
}

// Brings the checkmark in line with the scene's isOn without firing onValueChanged.
void Toggle::Start() { SetIsOnWithoutNotify(isOn); }

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn)
        .Field("checkmark", &Toggle::checkmark)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Op("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace sky
