/*
 * Start settles which camera to face, and lookOnlyOnAwake decides whether LookCam runs there or in
 * Update.
 */
#include "game/flow/LookAtCamera.h"

#include "platform/core/World.h"

#include "platform/core/Transform.h"

namespace skyline {

void LookAtCamera::Start() {
    if (!lookAtCamera) lookAtCamera = sky::Camera::Main(world());
    if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::Update() {
    if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
    // The reference is resolved on each call; when it yields no camera, the object keeps its last
    // rotation.
    if (sky::Camera* cam = lookAtCamera.Get()) transform().LookAt(cam->transform().position(), sky::Vec3::Up);
}

void LookAtCamera::Reflect(sky::TypeBuilder<LookAtCamera>& t) {
    t.Field("lookAtCamera", &LookAtCamera::lookAtCamera)
        .Field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake)
        .Op("LookCam", &LookAtCamera::LookCam);
}

}  // namespace skyline
