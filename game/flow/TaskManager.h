#pragma once
// Forwarding operations for mission wiring: a screen fade and a player teleport.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class TaskManager : public sky::Component {
public:
    // The fader's Fading(Delay), run on the fader.
    void FadeScreen(float Delay);
    // Moves the current player to Target's position and rotation.
    void SetPlayerPosition(sky::Transform* Target);

    static void Reflect(sky::TypeBuilder<TaskManager>& t);
};

}  // namespace skyline
