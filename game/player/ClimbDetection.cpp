#include "game/player/ClimbDetection.h"

#include "game/player/ThirdPersonUserControl.h"
#include "platform/physics/Collider.h"

namespace skyline {

void ClimbDetection::OnTriggerEnter(sky::Collider& other) {
    if (other.CompareTag("ClimbWall") && !m_ThirdPersonUserControl->IsClimbing)
        m_ThirdPersonUserControl->StartClimbing(&other);
}

void ClimbDetection::OnTriggerExit(sky::Collider& other) {
    if (other.CompareTag("ClimbWall") && m_ThirdPersonUserControl->IsClimbing) m_ThirdPersonUserControl->StopClimbing();
}

}  // namespace skyline
