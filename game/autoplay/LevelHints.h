#pragma once
// Per-level hints for the autoplay bot, authored in content/autoplay/Levels.json: for each
// level, the moves that win it, in order. A hint names the place a move aims at by an object
// path in the loaded scenes (a mission's goal, a climbable wall, a rooftop edge point, an
// enemy group), so the hints follow the missions wherever the level designer puts them.
//
//   { "levels": [ { "level": 0, "steps": [ { "do": "walk", "to": "Missions/Mission0/Goal" } ] } ] }
//
// Moves ("do"):
//   walk    follow nav-mesh paths to `to` (ground or rooftop), done within `radius` metres
//   climb   from `to`, a point at the foot of a climbable wall facing it (a city's
//           Climb/<face>/Base anchor), run into the wall and climb it out over the top
//   zip     aim the camera at the rooftop edge point `to` (or, for a building, at its edge point
//           nearest to the hero) and make the straight move there
//   swing   run at `to` (the far side of a gap), jump off the edge and swing across on the
//           rope, letting go after `seconds` on the rope (default 1)
//   jump    run at `to` and jump once on the way (`seconds` after the step starts)
//   fight   punch (combos and dodges) every living enemy under `to` until all are down
//   shoot   shoot every living gunman under `to` until all are down, from up to `radius` metres
//           away (at least 9)
//   survive fight back against the enemies under `to` until the level ends
//   action  press the HUD's context action button once it is offered
//   drive   drive the current car along nav-mesh paths to `to`, done within `radius`
//   wait    do nothing for `seconds` of game time
//   exitcar press the car's exit button
// Every step also ends when the level shows its result.
#include "platform/core/Math.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skyline::autoplay {

enum class Move { Walk, Climb, Zip, Swing, Jump, Fight, Shoot, Survive, Action, Drive, Wait, ExitCar };

struct Step {
    Move move = Move::Wait;
    std::string to;                 // object path; empty for action, wait, exitcar
    sky::Vector3 offset{0, 0, 0};   // added to the object's position, world axes
    float radius = 1.5f;            // metres
    float seconds = 0;              // meaning per move, see above
};

struct LevelHint {
    int level = 0;
    std::vector<Step> steps;
};

struct Hints {
    std::vector<LevelHint> levels;
    const LevelHint* Find(int level) const;
};

// Reads and checks the hints file; throws std::runtime_error naming the file and the JSON
// path of the first bad value.
Hints LoadHints(const std::filesystem::path& file, const std::string& displayName);

const char* MoveName(Move move);

}  // namespace skyline::autoplay
