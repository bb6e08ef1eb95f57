#pragma once
// A trigger volume around the swinging hero: any collider entering it while the hero swings
// ends the swing without a fling.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class SwingController;

class CollisionDetection : public sky::Component {
public:
    sky::Ref<SwingController> m_SwingController;

    void OnTriggerEnter(sky::Collider& other) override;
    static void Reflect(sky::TypeBuilder<CollisionDetection>& t) {
        t.Field("m_SwingController", &CollisionDetection::m_SwingController);
    }
};

}  // namespace skyline
