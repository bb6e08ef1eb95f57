#pragma once
// Feeds the look stick ("Mouse X", "Mouse Y") into an orbit camera rig every frame. Keeps
// working while the hero is dead.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace sky {
class OrbitCameraRig;
}

namespace skyline {

class CameraInput : public sky::Component {
public:
    // Look-stick gain.
    float Senstivity = 1;
    sky::Ref<sky::OrbitCameraRig> Camera;

    void Update() override;
    static void Reflect(sky::TypeBuilder<CameraInput>& t);
};

}  // namespace skyline
