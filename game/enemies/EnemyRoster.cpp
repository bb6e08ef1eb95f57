/*
 * Sorts a destroyed component by its dynamic type and drops it from the matching list, ignoring
 * other types.
 */
#include "game/enemies/EnemyRoster.h"

#include "game/enemies/AIController.h"
#include "game/enemies/EnemyAI.h"

namespace skyline {

void EnemyRoster::OnComponentDestroyed(sky::Component& component) {
    if (auto* controller = dynamic_cast<AIController*>(&component)) Leave(controller);
    else if (auto* gunman = dynamic_cast<EnemyAI*>(&component)) Leave(gunman);
}

}  // namespace skyline
