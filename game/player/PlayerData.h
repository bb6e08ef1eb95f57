#pragma once
// One player rig: the body the player controls, its on-screen controls and its camera.
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/FieldTraits.h"

namespace skyline {

struct PlayerData {
    sky::Ref<sky::GameObject> PlayerController;
    sky::Ref<sky::GameObject> PlayerControls;
    sky::Ref<sky::GameObject> Camera;

    static void Reflect(sky::RecordBuilder<PlayerData>& r) {
        r.Field("PlayerController", &PlayerData::PlayerController)
            .Field("PlayerControls", &PlayerData::PlayerControls)
            .Field("Camera", &PlayerData::Camera);
    }
};

}  // namespace skyline
