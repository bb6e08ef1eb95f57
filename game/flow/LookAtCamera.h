#pragma once
// A billboard: turns its object's forward axis toward a camera (the main camera when none is
// set), every frame or only once when the scene starts.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"

namespace skyline {

class LookAtCamera : public sky::Component {
public:
    // May be empty: the main camera at start.
    sky::Ref<sky::Camera> lookAtCamera;
    // Face the camera once at start instead of every frame.
    bool lookOnlyOnAwake = false;

    void LookCam();

    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<LookAtCamera>& t);
};

}  // namespace skyline
