/*
 * Reads _delay once, at Start, when it schedules the destruction.
 */
#include "game/enemies/TimedDestroy.h"

#include "platform/core/World.h"

namespace skyline {

void TimedDestroy::Start() { world().Destroy(gameObject(), _delay); }

}  // namespace skyline
