/*
 * Turns a pointer release inside the control into a click. The interactable check sits in Press,
 * so direct callers obey it too.
 */
#include "platform/ui/Button.h"

#include "platform/reflect/Registry.h"

namespace sky {

void Button::OnPointerUp(const Vector2&, bool inside) {
    if (inside) Press();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::Reflect(TypeBuilder<Button>& t) { t.Field("onClick", &Button::onClick).Field("hotkey", &Button::hotkey); }

}  // namespace sky
