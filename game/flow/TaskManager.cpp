/*
 * Passes mission events on to the objects that do the work: a fade goes to the Fader instance and
 * is dropped without one, and a teleport goes to MovePlayerTo when Target is set.
 */
#include "game/flow/TaskManager.h"

#include "game/flow/Fader.h"
#include "game/flow/detail/FlowSupport.h"

namespace skyline {

void TaskManager::FadeScreen(float Delay) {
    if (Fader* fader = Fader::Instance()) fader->Fade(Delay);
}

void TaskManager::SetPlayerPosition(sky::Transform* Target) {
    if (Target) detail::MovePlayerTo(world(), *Target);
}

void TaskManager::Reflect(sky::TypeBuilder<TaskManager>& t) {
    t.Op("FadeScreen", &TaskManager::FadeScreen).Op("SetPlayerPosition", &TaskManager::SetPlayerPosition);
}

}  // namespace skyline
