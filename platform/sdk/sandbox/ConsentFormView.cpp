/*
 * Passes the player's choice to the consent service and removes the form from the world. Accept
 * and Dismiss answer first and then destroy the game object; Update destroys it once the service
 * has no form pending. Reflect registers both answers by name.
 */
#include "platform/sdk/sandbox/ConsentFormView.h"

#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/sandbox/ConsentSandbox.h"

namespace sky::sdk {

void ConsentFormView::Accept() {
    if (ConsentSandbox* c = Services::Of(world()).consentSandbox()) c->AnswerForm("accept");
    world().Destroy(gameObject());
}

void ConsentFormView::Dismiss() {
    if (ConsentSandbox* c = Services::Of(world()).consentSandbox()) c->AnswerForm("dismiss");
    world().Destroy(gameObject());
}

void ConsentFormView::Update() {
    // Answered elsewhere (the control console): nothing is waiting behind this form any more.
    ConsentSandbox* c = Services::Of(world()).consentSandbox();
    // A missing service counts as answered too.
    if (!c || !c->formPending()) world().Destroy(gameObject());
}

void ConsentFormView::Reflect(TypeBuilder<ConsentFormView>& t) {
    t.Op("Accept", &ConsentFormView::Accept).Op("Dismiss", &ConsentFormView::Dismiss);
}

}  // namespace sky::sdk
