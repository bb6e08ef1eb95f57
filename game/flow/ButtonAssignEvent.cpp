/*
 * Lends the HUD's one action button to the action that called AssignEvent last. AssignEvent clears
 * the old handlers, adds its own and sets the icon; a press then comes back through
 * PerformFunctionality.
 */
#include "game/flow/ButtonAssignEvent.h"

#include "game/flow/UiManager.h"
#include "platform/ui/Image.h"

namespace skyline {

void ButtonAssignEvent::AssignEvent() {
    UiManager* hud = UiManager::Instance();
    if (!hud || !hud->ActionButton) return;
    ActionBtn = hud->ActionButton;
    ActionBtn->onClick.RemoveAllListeners();
    // The button outlives this volume (it belongs to the HUD): the handler holds a reference.
    sky::Ref<ButtonAssignEvent> self(this);
    ActionBtn->onClick.AddListener([self] {
        // A press that comes after this component is gone finds null here and does nothing.
        if (ButtonAssignEvent* action = self.Get()) action->PerformFunctionality();
    });
    if (BtnImage.asset)
        if (sky::Image* image = ActionBtn->GetComponent<sky::Image>()) image->SetSprite(BtnImage.asset);
}

void ButtonAssignEvent::PerformFunctionality() {
    // Hidden before the event fires, so a listener that shows the button again for a further
    // action is not undone.
    if (ActionBtn) ActionBtn->gameObject().SetActive(false);
    Button_OnClick.Invoke();
}

void ButtonAssignEvent::Reflect(sky::TypeBuilder<ButtonAssignEvent>& t) {
    t.Field("BtnImage", &ButtonAssignEvent::BtnImage)
        .Field("Button_OnClick", &ButtonAssignEvent::Button_OnClick)
        .Field("ActionBtn", &ButtonAssignEvent::ActionBtn)
        .Op("AssignEvent", &ButtonAssignEvent::AssignEvent)
        .Op("PerformFunctionality", &ButtonAssignEvent::PerformFunctionality);
}

}  // namespace skyline
