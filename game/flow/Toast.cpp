/*
 * Show finds or places the toast object, fills it and sets a deadline in unscaled time; Update
 * hides the panel once that deadline has passed.
 */
#include "game/flow/Toast.h"

#include "game/flow/detail/FlowSupport.h"
#include "platform/core/World.h"

namespace skyline {

namespace {
constexpr const char* kToastTemplate = "templates/flow/Toast.json";
}  // namespace

void Toast::Update() {
    if (Panel && Panel->activeSelf() && world().time.unscaledTime >= m_hideAt) Panel->SetActive(false);
}

void Toast::Show(sky::World& world, const std::string& text) {
    world.console().Log("Toast: " + text);
    Toast* toast = world.FindObjectOfType<Toast>();
    if (!toast) {
        sky::GameObject* placed = detail::PlaceSurvivingTemplate(world, kToastTemplate);
        toast = placed ? placed->GetComponent<Toast>() : nullptr;
        if (!toast) return;
    }
    if (toast->Message) toast->Message->text = text;
    if (toast->Panel) toast->Panel->SetActive(true);
    // A newer message restarts the time: shown at 10 with 2.5 seconds it would hide at 12.5, but
    // another at 12 moves that to 14.5.
    toast->m_hideAt = world.time.unscaledTime + toast->Seconds;
}

void Toast::Reflect(sky::TypeBuilder<Toast>& t) {
    t.Field("Panel", &Toast::Panel).Field("Message", &Toast::Message).Field("Seconds", &Toast::Seconds);
}

}  // namespace skyline
