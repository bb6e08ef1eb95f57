#pragma once
// The desktop window host: an SDL2 window with an OpenGL 3.3 core context that runs a World's
// frames until the game quits or the window is closed.
//
// Keys handled by the host itself: F11 or Alt+Enter toggles fullscreen, F12 writes a PNG
// screenshot (screenshot-<n>.png in the working folder, or in WindowOptions::screenshotFolder).
#include <filesystem>
#include <string>

namespace sky {

class World;

struct WindowOptions {
    // Window size in screen pixels (the drawable may be larger on high-density displays).
    int width = 1280;
    int height = 720;
    std::string title = "Skyline";
    bool fullscreen = false;
    bool resizable = true;
    // When set, one PNG of the picture is written to this path once `screenshotAt` real
    // seconds have passed, and then the host returns 0 (or 1 when the file cannot be written).
    std::filesystem::path screenshotPath;
    double screenshotAt = 0;
    // Where F12 screenshots go; empty means the working folder.
    std::filesystem::path screenshotFolder;
};

// Opens the window, runs world.Frame() once per displayed frame (honouring
// world.application.targetFrameRate and sleepTimeout) and returns the exit status:
// world.application.quitCode when the game quits, 0 when the window is closed.
// Without a display (or without OpenGL 3.3) it prints a message suggesting --headless to
// standard error and returns 2. The world must be created with WorldOptions::headless false.
int RunWindowed(World& world, const WindowOptions& options);

// Writes RGBA8 pixels (rows top to bottom) as a PNG. False when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, const unsigned char* rgba);

}  // namespace sky
