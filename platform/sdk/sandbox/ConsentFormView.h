#pragma once
// The consent sandbox's form on screen: made from templates/sdk/ConsentForm.json while a form
// waits for the player (consent answer "wait"), with two buttons wired to Accept and Dismiss.
// It removes itself once the form is answered, by its buttons or through the control console.
// Headless it is still there for the console's "ui" and "click" requests.
#include "platform/core/Component.h"

namespace sky {
template <class T> class TypeBuilder;
}

namespace sky::sdk {

class ConsentFormView : public Component {
public:
    // The player consents / closes the form without a choice.
    void Accept();
    void Dismiss();

    void Update() override;
    static void Reflect(TypeBuilder<ConsentFormView>& t);

    // The template the sandbox shows.
    static constexpr const char* kTemplate = "templates/sdk/ConsentForm.json";
};

}  // namespace sky::sdk
