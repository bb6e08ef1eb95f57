#pragma once
// An on/off switch: a click flips isOn, shows or hides the check graphic and fires
// onValueChanged.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace sky {

class Toggle : public Selectable {
public:
    bool isOn = true;
    // Shown while on (its object is switched).
    Ref<GameObject> checkmark;
    SceneEvent onValueChanged;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerUp(const Vector2& screen, bool inside) override;
    bool Press() override;
    void Start() override;
    static void Reflect(TypeBuilder<Toggle>& t);
};

}  // namespace sky
