#pragma once
// The bot's hands: the only ways it acts on the game are the player's own. Sticks and keys go
// through the touch-input layer as a script source; on-screen buttons are pressed with a
// pointer press and release at the centre of where they are drawn, through the same hit test
// a finger's tap takes, so a covered, hidden or disabled button cannot be pressed.
#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

#include <string>

namespace sky {
class GameObject;
class World;
}  // namespace sky

namespace skyline::autoplay {

class Hands {
public:
    explicit Hands(sky::World& world) : m_world(world) {}
    ~Hands();
    Hands(const Hands&) = delete;
    Hands& operator=(const Hands&) = delete;

    // Holds the move stick at (h, v), each -1..1, until changed.
    void Stick(float h, float v);
    // Look pad deltas of this frame ("Mouse X", "Mouse Y").
    void Look(float x, float y);
    void Hold(sky::KeyCode key);
    void Release(sky::KeyCode key);
    bool Holding(sky::KeyCode key) const;
    // Everything let go (sticks centred, keys up).
    void ReleaseAll();

    // Presses and releases at the middle of `widget`'s drawn rect, as a finger's tap: true
    // when the press reached that widget (an ad or a panel on top of it takes it instead).
    bool Tap(sky::GameObject& widget);
    // As Tap, for the object at `path` in the loaded scenes.
    bool Tap(const std::string& path);

private:
    sky::World& m_world;
    unsigned m_keys = 0;  // one bit per held key among the few the bot uses
};

}  // namespace skyline::autoplay
