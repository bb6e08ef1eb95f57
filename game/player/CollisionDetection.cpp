/*
 * Forwards a trigger entry to StopSwinging(false) during a swing and otherwise ignores it.
 */
#include "game/player/CollisionDetection.h"

#include "game/player/SwingController.h"

namespace skyline {

void CollisionDetection::OnTriggerEnter(sky::Collider&) {
    if (m_SwingController->IsSwinging) m_SwingController->StopSwinging(false);
}

}  // namespace skyline
