#pragma once
// The command line of the skyline executable.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sky::app {

struct AppOptions {
    bool help = false;
    // Without a window (and without an audio device).
    bool headless = false;
    // Read control requests on standard input (see docs/control-console.md).
    bool control = false;
    // Let the bot play the ten levels headless; exit 0 only when it won every one. Implies --headless.
    bool autoplay = false;
    // With --autoplay: play only this level (0..9), from a save in which it is open.
    std::optional<int> level;
    // Random seed; unset picks one from the clock (and logs it, so the run can be repeated).
    std::optional<uint64_t> seed;
    std::string scene = "Splash";
    // Run this many frames, or this many seconds of frames, and exit.
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    // Fixed frame step of the headless runner, in real seconds (0 < dt <= 1).
    float dt = 1.0f / 60.0f;
    // Stored settings file; empty means SKYLINE_SETTINGS, else Settings::DefaultPath().
    std::string settingsPath;
    // Content root; empty means the build's content folder.
    std::filesystem::path contentRoot;
    // Window mode: save a screenshot to this file after `screenshotAt` seconds.
    std::string screenshotPath;
    std::optional<double> screenshotAt;
    // Window mode: the window's size in pixels (default 1280x720).
    int windowWidth = 1280, windowHeight = 720;
};

struct ParsedOptions {
    std::optional<AppOptions> options;  // empty when the command line is wrong
    std::string error;                  // what is wrong, for standard error
};

// Parses the arguments after the program name. Accepts "--name value" and "--name=value".
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The --help text.
std::string UsageText();

}  // namespace sky::app
