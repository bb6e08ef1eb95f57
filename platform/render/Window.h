#pragma once
// The desktop window host: an SDL2 window with an OpenGL 3.3 core context that runs a World's
// frames until the game quits or the window is closed.
//
// Keys handled by the host itself: F11 or Alt+Enter toggles fullscreen, F12 writes a PNG
// screenshot (screenshot-<n>.png in the working folder, or in WindowOptions::screenshotFolder).
#include <filesystem>
#include <memory>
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

// The same window driven frame by frame by its caller (the control console): it opens the
// window and hands window events to the world as RunWindowed does, but runs a world frame only
// when asked, with the frame time it is given, and without pacing or vertical sync.
class WindowHost {
public:
    // Opens the window on `world` (created with WorldOptions::headless false; it must outlive
    // the host). nullptr, with `error` saying why, without a display or OpenGL 3.3.
    static std::unique_ptr<WindowHost> Open(World& world, const WindowOptions& options, std::string& error);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Hands the window's waiting events to the world (input, pointer, focus, resizes, F11 and
    // F12). False once the window has been closed.
    bool PumpEvents();
    // Shows the frame the world has just drawn, writing the screenshots requested before it.
    void Present();
    // Draws the world as it stands, without advancing it, when screenshots are waiting, and
    // writes them; nothing otherwise. For a screenshot between frames.
    void FlushScreenshots();

    struct Impl;

private:
    explicit WindowHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Writes RGBA8 pixels (rows top to bottom) as a PNG. False when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, const unsigned char* rgba);

}  // namespace sky
