#pragma once
// Automated play of the whole flow, the way a player goes through it: splash, main menu,
// level selection, the first level (accept the objective, walk to the mission's goal on the
// scripted "Vertical" axis until the mission's own trigger completes it), the result panel,
// next level. One line per screen goes to `out`; the result is 0 only when every step
// happened, 1 otherwise (the line says which step failed).
#include <functional>
#include <iosfwd>

namespace sky {
class World;
}

namespace skyline {

// `frame` runs one frame of the world (the headless runner's fixed step). The first scene
// must already be loaded.
int RunAutoplay(sky::World& world, const std::function<void()>& frame, std::ostream& out);

}  // namespace skyline
