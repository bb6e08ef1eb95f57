#include "game/player/ClimbDetection.h"

#include "game/player/ThirdPersonUserControl.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace skyline {

namespace {
// A wall's volume reaches this far over the top of its face, so that a climb ends with the
// trigger leaving it over the top.
constexpr float kVolumeOverTop = 0.9f;
}  // namespace

void ClimbDetection::OnTriggerEnter(sky::Collider& other) {
    if (!other.CompareTag("ClimbWall") || m_ThirdPersonUserControl->IsClimbing) return;
    // A hero standing at the top of the face (on the roof by its edge) walks into the part of
    // the volume over the top: that is no climb, and starting one would turn him to face the
    // wall from the roof side and hop him off the edge.
    if (m_ThirdPersonUserControl->transform().position().y >= other.bounds().max().y - kVolumeOverTop - 0.1f) return;
    m_ThirdPersonUserControl->StartClimbing(&other);
}

void ClimbDetection::OnTriggerExit(sky::Collider& other) {
    if (other.CompareTag("ClimbWall") && m_ThirdPersonUserControl->IsClimbing) m_ThirdPersonUserControl->StopClimbing();
}

}  // namespace skyline
