#pragma once
// Process-level facts and requests: frame rate, screen sleep, focus, quitting, links.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sky {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Opens an http(s) link outside the game; injectable so tests and headless runs record it.
struct LinkOpener {
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

struct Application {
    // Frames per second the window loop aims for; -1 leaves it to the display.
    int targetFrameRate = -1;
    // Seconds of inactivity before the screen may sleep; -1 keeps it on, -2 uses the system's.
    int sleepTimeout = -2;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool isFocused = true;
    bool quitRequested = false;
    int quitCode = 0;
    // Installed by the host (desktop: xdg-open without a shell; headless: records only).
    LinkOpener* linkOpener = nullptr;

    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    // Physical memory in megabytes.
    static int systemMemorySize();
    // Opens http and https links through linkOpener; any other scheme, a malformed link or a
    // missing opener is refused with a console warning. Returns whether it was handed on.
    bool OpenURL(std::string_view url);
    void Quit(int code = 0) { quitRequested = true; quitCode = code; }
};

}  // namespace sky
