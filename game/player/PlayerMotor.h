#pragma once
// A minimal stick-to-position mover for an object driven by a CharacterController (not the
// hero): "Horizontal" and "Vertical" times speed, along the world axes.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace sky {
class CharacterController;
}

namespace skyline {

class PlayerMotor : public sky::Component {
public:
    sky::Ref<sky::CharacterController> mController;
    // Units per second at full deflection.
    float speed = 0;

    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<PlayerMotor>& t);
};

}  // namespace skyline
