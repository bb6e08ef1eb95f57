#pragma once
// The skyline program: command line, world set-up, module registration and the main loop.
#include <iosfwd>
#include <string>
#include <vector>

namespace sky::app {

// Runs the game with the arguments after the program name and returns the exit status:
// 0 when the run ends normally (or the game's own quit code), 1 when the game cannot start
// or its first scene cannot be loaded, 2 for a wrong command line. Control requests come from
// `in`, answers and --help go to `out`, the runner's own messages to `err`; console lines are
// echoed to the process's standard error.
int RunSkyline(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace sky::app
