#pragma once
// Turns its own object while the jump key (Space) is held: forward and up about its local -X
// axis at 20 degrees per second, and about its forward axis with "Horizontal".
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class RotationController : public sky::Component {
public:
    // Degrees per second per unit of "Horizontal".
    float HorizontalMovement = 20;

    void FixedUpdate() override;
    static void Reflect(sky::TypeBuilder<RotationController>& t) {
        t.Field("HorizontalMovement", &RotationController::HorizontalMovement);
    }
};

}  // namespace skyline
