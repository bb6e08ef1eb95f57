#pragma once
// Checks the missions of the loaded gameplay scenes the way a level designer would before
// shipping them: every scene event of a mission reaches an operation that exists, every
// countdown shows its seconds, every enemy counter can reach its count, every goal stands on
// the navigation mesh where the hero can get to it, and the objective names only what the
// mission holds. Each problem is one line that starts with the mission's name and level.
//
// Call it with GamePlay loaded and every mission switched on once (their objects are placed
// by the city when they first come on).
#include <string>
#include <vector>

namespace sky {
class World;
}

namespace skyline::autoplay {

// Wiring: operations, countdown labels, enemy counters, goals on the nav mesh.
std::vector<std::string> CheckMissionWiring(sky::World& world);
// The objective text of each mission against what the mission holds.
std::vector<std::string> CheckObjectives(sky::World& world);

}  // namespace skyline::autoplay
