#pragma once
// The drawable area of the game: its size in pixels and the pointer events that reach it.
// Headless runs keep a virtual 1920x1080 screen so projections and UI layout still work.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, y up.
#include "platform/core/Math.h"
#include "platform/core/World.h"

#include <functional>
#include <vector>

namespace sky {

// A mouse button or touch contact. Mouse: pointerId -1 (left button); touches: the finger id.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointerId = -1;
    Vector2 position{0, 0};
};

class Screen final : public Subsystem {
public:
    explicit Screen(World&) {}
    // The screen of a world (created on first use).
    static Screen& Get(World& world) { return world.System<Screen>(); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Refuses sizes below 1x1.
    void SetSize(int width, int height);
    bool landscape() const { return m_width >= m_height; }

    // Listeners see every pointer event in the order they were added; one returning true
    // consumes the event (the UI does so when a widget is under the pointer).
    using PointerListener = std::function<bool(const PointerEvent&)>;
    int AddPointerListener(PointerListener listener);
    void RemovePointerListener(int id);
    // Returns whether a listener consumed the event.
    bool DispatchPointer(const PointerEvent& event);

private:
    int m_width = 1920;
    int m_height = 1080;
    std::vector<std::pair<int, PointerListener>> m_listeners;
    int m_nextId = 1;
};

}  // namespace sky
