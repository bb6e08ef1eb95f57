#pragma once
// The autoplay bot: plays the shipped game the way a player does, through the player's own
// inputs. From the splash it goes to the main menu, the level selection and the first level,
// wins it from its per-level hints (content/autoplay/Levels.json) and goes on with the
// result panel's next button through level 9; then it prints one line per level (level,
// result, game seconds, coins earned) and the speed of the run against real time.
//
// Seeded through the world's random source (--seed), it plays the same game every time.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

namespace sky {
class World;
}

namespace skyline::autoplay {

struct Options {
    // Play only this level (its button must be open in the level selection); all ten when
    // empty.
    std::optional<int> level;
    // The hints file; content/autoplay/Levels.json of the world's content root when empty.
    std::filesystem::path hints;
    // Game seconds a level may take before the bot gives it up.
    double levelTimeout = 420;
    // Game seconds between trace lines of the bot's state while it plays; 0 for none.
    double traceEvery = 0;
};

// `frame` runs one frame of the world (the headless runner's fixed step). The first scene
// must already be loaded. Returns 0 only when every level played was won; the lines go to
// `out` ("autoplay: ..." while playing, then the table).
int Run(sky::World& world, const std::function<void()>& frame, std::ostream& out, const Options& options = {});

}  // namespace skyline::autoplay
