#pragma once
// A context action a trigger volume offers on the HUD's action button. Only one action is
// bound at a time: binding takes the button over from whichever action had it.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"

namespace skyline {

class ButtonAssignEvent : public sky::Component {
public:
    // Icon for the action button; may be empty (the button keeps its image).
    sky::AssetRef<sky::Sprite> BtnImage;
    // What the action does.
    sky::SceneEvent Button_OnClick;
    // The HUD's action button, taken when the action is offered.
    sky::Ref<sky::Button> ActionBtn;

    // Binds the HUD action button to this action (dropping every handler code added to it).
    void AssignEvent();
    // Hides the action button, then fires Button_OnClick.
    void PerformFunctionality();

    static void Reflect(sky::TypeBuilder<ButtonAssignEvent>& t);
};

}  // namespace skyline
