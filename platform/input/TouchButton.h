#pragma once
// An on-screen button: holds a key code (keyCode, e.g. 32 for Space) and, when buttonName is
// set, a virtual button of that name while pressed. The HUD wires its pointer-down and
// pointer-up to SetDownState and SetUpState. Hiding (disabling) it lets go.
#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace sky {

class TouchButton final : public Component {
public:
    int keyCode = 0;          // a code of the key table (KeyCode.h); 0 for none
    std::string buttonName;   // "" for none

    void SetDownState();
    void SetUpState();
    // Down for exactly one frame.
    void Tap();
    bool isPressed() const { return m_pressed; }

    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<TouchButton>& t);

private:
    bool m_pressed = false;
};

}  // namespace sky
