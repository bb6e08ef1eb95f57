#pragma once
// The game window driven by the control console (--control without --headless): requests
// are read on a reader thread and answered on the main thread between frames; "step" and
// "run" advance the world by fixed frame steps on the runner's clock exactly as headless, but
// each frame is drawn and shown, so "screenshot" captures real states. Between requests the
// window stays responsive (its events reach the game) and no time passes. A screenshot
// request is written before its answer goes out.
#include <iosfwd>

namespace sky {
class World;
struct WindowOptions;
}  // namespace sky

namespace sky::app {

class HeadlessRunner;

// Serves requests from `in` until "quit", the game quitting, the window closing or the end of
// input. Returns the exit status: 2 when the window cannot be opened (the reason goes to
// `err`), else the game's quit code or 0.
int RunControlledWindow(World& world, HeadlessRunner& runner, const WindowOptions& window, std::istream& in,
                        std::ostream& out, std::ostream& err);

}  // namespace sky::app
