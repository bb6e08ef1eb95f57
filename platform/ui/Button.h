#pragma once
// A push button: a press and release over it fires onClick (the scene's listeners first, then
// those added by code). With a hotkey (a key code of the input layer, e.g. 27 for Escape),
// that key going down clicks it too, when it is interactable and nothing covers its centre;
// one key press clicks at most one button, the topmost.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace sky {

class Button : public Selectable {
public:
    SceneEvent onClick;
    // 0 for none.
    int hotkey = 0;

    void OnPointerUp(const Vector2& screen, bool inside) override;
    bool Press() override;
    static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace sky
