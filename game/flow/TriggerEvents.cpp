/*
 * Raises a scene event when a collider with a matching tag enters or leaves. A ButtonAssignEvent
 * on the same object is dealt with first, so listeners of Enter_Event run with the action already
 * assigned and the HUD button switched on.
 */
#include "game/flow/TriggerEvents.h"

#include "game/flow/ButtonAssignEvent.h"
#include "game/flow/UiManager.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"

#include <algorithm>

namespace skyline {

namespace {

void ShowActionButton(bool show) {
    // Without a HUD, or with no button set on it, this does nothing, and the trigger still goes on
    // to invoke its event.
    UiManager* hud = UiManager::Instance();
    if (hud && hud->ActionButton) hud->ActionButton->gameObject().SetActive(show);
}

}  // namespace

bool TriggerEvents::CompareTag(const sky::Component* item) const {
    if (!item) return false;
    return std::any_of(Tags.begin(), Tags.end(), [item](const std::string& tag) { return item->CompareTag(tag); });
}

void TriggerEvents::OnTriggerEnter(sky::Collider& other) {
    if (!CompareTag(&other)) return;
    if (ButtonAssignEvent* action = GetComponent<ButtonAssignEvent>()) {
        action->AssignEvent();
        ShowActionButton(true);
    }
    Enter_Event.Invoke();
}

void TriggerEvents::OnTriggerExit(sky::Collider& other) {
    if (!CompareTag(&other)) return;
    if (GetComponent<ButtonAssignEvent>()) ShowActionButton(false);
    Exit_Event.Invoke();
}

void TriggerEvents::Reflect(sky::TypeBuilder<TriggerEvents>& t) {
    t.Field("Tags", &TriggerEvents::Tags).Field("Enter_Event", &TriggerEvents::Enter_Event).Field("Exit_Event", &TriggerEvents::Exit_Event);
}

}  // namespace skyline
