#pragma once
// A push button: a press and release over it fires onClick (the scene's listeners first, then
// those added by code).
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace sky {

class Button : public Selectable {
public:
    SceneEvent onClick;

    void OnPointerUp(const Vector2& screen, bool inside) override;
    bool Press() override;
    static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace sky
