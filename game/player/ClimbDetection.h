#pragma once
// On the hero's climb trigger: entering a "ClimbWall" volume starts a climb, leaving one ends it
// (the exit hop over the top). Other tags are ignored. A volume reaches 0.9 m over the top of
// its face; a hero whose feet are at the face's top or above (on the roof) starts no climb.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class ThirdPersonUserControl;

class ClimbDetection : public sky::Component {
public:
    sky::Ref<ThirdPersonUserControl> m_ThirdPersonUserControl;

    void OnTriggerEnter(sky::Collider& other) override;
    void OnTriggerExit(sky::Collider& other) override;
    static void Reflect(sky::TypeBuilder<ClimbDetection>& t) {
        t.Field("m_ThirdPersonUserControl", &ClimbDetection::m_ThirdPersonUserControl);
    }
};

}  // namespace skyline
