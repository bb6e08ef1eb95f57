/*
 * Turns SDL events and calls from scripts or on-screen controls into key, button and axis state
 * that stays fixed between polls. Most setters only append to a queue; PollInput applies it in
 * arrival order, then rebuilds the held sets and the smoothed keyboard directions that the getters
 * read. Each press belongs to a holder, made of a source and a number, and a key stays down while
 * at least one holder remains. Mouse position and pointer capture are the exceptions: they change
 * at once. The free functions in Input forward to the system of the current World.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Console.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

constexpr float kKeyboardSensitivity = 3.0f;  // units per second toward a pressed direction
constexpr float kKeyboardGravity = 3.0f;      // units per second back to 0 when released
constexpr float kMouseSensitivity = 0.1f;     // axis units per pixel of motion
constexpr float kStickDeadZone = 0.19f;
constexpr float kTriggerThreshold = 0.5f;

// Packs the source into the top 8 bits and the holder number into the lower 56, so DropSource can
// find a source's holds from the id alone. Source number 2 with holder 1 gives 0x0200000000000001.
// Higher holder bits are cut off, so two holders that differ only there count as one.
uint64_t HolderId(InputSource source, uint64_t holder) {
    return (static_cast<uint64_t>(source) << 56) ^ (holder & 0x00FFFFFFFFFFFFFFull);
}
InputSource SourceOf(uint64_t id) { return static_cast<InputSource>(id >> 56); }

struct VirtualButton {
    const char* name;
    KeyCode keys[2];
};
// A named button is down when one of its keys is. KeyCode::None fills an unused second place and
// ButtonTest skips it.
constexpr VirtualButton kButtons[] = {
    {"Jump", {KeyCode::Space, KeyCode::None}},
    {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0}},
    {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1}},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}},
    {"Cancel", {KeyCode::Escape, KeyCode::None}},
};

// SDL gives printable keys their character code as keycode, so that group passes through by
// number. The others need a mapping, and a key without one yields nullopt, which the event handler
// ignores.
std::optional<KeyCode> FromSdlKey(SDL_Keycode k) {
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE || k == SDLK_RETURN ||
        k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_DELETE || k == SDLK_COMMA ||
        k == SDLK_PERIOD || k == SDLK_SLASH || k == SDLK_MINUS || k == SDLK_EQUALS || k == SDLK_SEMICOLON ||
        k == SDLK_QUOTE || k == SDLK_LEFTBRACKET || k == SDLK_RIGHTBRACKET || k == SDLK_BACKSLASH || k == SDLK_BACKQUOTE)
        return KeyCodeFromInt(static_cast<int>(k));
    // Relies on F1 to F12 being consecutive in both enums: F3 is F1 + 2 on either side.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        default: return std::nullopt;
    }
}

// Gamepad buttons: the game's actions first, then the generic joystick button codes.
std::optional<KeyCode> GameAction(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;          // jump, hold to swing
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::C;              // crouch, let go of a wall
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::Mouse0;         // attack, first combo list
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::Mouse1;         // attack, second combo list
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::Y;  // dodge
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::P;   // straight move
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::Escape;
        default: return std::nullopt;
    }
}

// Rescales what lies beyond the dead zone to the full range, so the value grows from 0 at the edge
// instead of jumping to 0.19. For example 0.595 becomes 0.405 / 0.81 = 0.5, and -0.595 becomes
// -0.5.
float DeadZone(float v) {
    float a = std::fabs(v);
    if (a < kStickDeadZone) return 0;
    return std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
}

}  // namespace

struct InputSystem::Impl {
    enum class Kind { Press, Release, Tap, ButtonPress, ButtonRelease, Axis, Delta, ReleaseSource };
    // One queued request. Key events use key, button and axis events use name, and ReleaseSource
    // needs nothing but source.
    struct Event {
        Kind kind;
        int key = 0;
        std::string name;
        float value = 0;
        uint64_t holder = 0;
        InputSource source = InputSource::Script;
    };
    // held keeps one value per holder until that holder changes it. Deltas gather in pendingDelta
    // between polls and count for a single poll as frameDelta.
    struct Axis {
        bool bounded = true;
        std::map<uint64_t, float> held;
        float pendingDelta = 0;
        float frameDelta = 0;
    };

    std::vector<Event> queue;
    // Key and holder of each tap applied at the last poll, to be released at the next one.
    std::vector<std::pair<int, uint64_t>> tapReleases;
    // Source of truth for keys: held is rebuilt from it on each poll. A released key keeps its
    // entry with an empty set, so test for emptiness, not presence.
    std::map<int, std::set<uint64_t>> keyHolders;
    std::set<int> held, down, up;
    std::map<std::string, std::set<uint64_t>, std::less<>> buttonHolders;
    std::set<std::string, std::less<>> buttonHeld, buttonDown, buttonUp;
    std::map<std::string, Axis, std::less<>> axes;
    float smoothH = 0, smoothV = 0, rawH = 0, rawV = 0;
    // Open controllers by joystick instance id. The system owns these handles and closes them on
    // removal or in its destructor.
    std::map<int, SDL_GameController*> controllers;
    bool triggerHeld = false;
    // Names already reported as undefined, so a getter called each frame warns once per name.
    // Mutable because the getters are const.
    mutable std::set<std::string, std::less<>> warnedAxes;

    Impl() {
        for (const char* n : {"Horizontal", "Vertical"}) axes[n].bounded = true;
        for (const char* n : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) axes[n].bounded = false;
    }

    // Edges arise only when the holder set turns from empty to non-empty or back. If keyboard and
    // gamepad both hold Space, the second press gives no new down and the first release gives no
    // up. Releasing a key that this holder does not hold changes nothing.
    void ApplyKey(int key, uint64_t id, bool press) {
        auto& h = keyHolders[key];
        bool was = !h.empty();
        if (press) h.insert(id);
        else h.erase(id);
        bool now = !h.empty();
        if (!was && now) down.insert(key);
        if (was && !now) up.insert(key);
    }
    void ApplyButton(const std::string& name, uint64_t id, bool press) {
        auto& h = buttonHolders[name];
        bool was = !h.empty();
        if (press) h.insert(id);
        else h.erase(id);
        bool now = !h.empty();
        if (!was && now) buttonDown.insert(name);
        if (was && !now) buttonUp.insert(name);
    }
    // Lets go of everything one source holds. Ids are copied out first because ApplyKey and
    // ApplyButton erase from the very set being walked. Going through them also records the up
    // edges; axis values have no edges and are erased directly.
    void DropSource(InputSource s) {
        for (auto& [key, h] : keyHolders) {
            std::vector<uint64_t> drop;
            for (uint64_t id : h)
                if (SourceOf(id) == s) drop.push_back(id);
            for (uint64_t id : drop) ApplyKey(key, id, false);
        }
        for (auto& [name, h] : buttonHolders) {
            std::vector<uint64_t> drop;
            for (uint64_t id : h)
                if (SourceOf(id) == s) drop.push_back(id);
            for (uint64_t id : drop) ApplyButton(name, id, false);
        }
        for (auto& [name, a] : axes)
            for (auto it = a.held.begin(); it != a.held.end();)
                it = SourceOf(it->first) == s ? a.held.erase(it) : std::next(it);
    }
    bool KeyHeld(KeyCode k) const { return held.count(static_cast<int>(k)) != 0; }
};

InputSystem::InputSystem(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {}
InputSystem::~InputSystem() {
    for (auto& [id, c] : m_impl->controllers) SDL_GameControllerClose(c);
}

void InputSystem::PollInput() {
    Impl& s = *m_impl;
    // Down and up edges live from one poll to the next, so all fixed steps and updates of a frame
    // see the same ones.
    s.down.clear();
    s.up.clear();
    s.buttonDown.clear();
    s.buttonUp.clear();
    // A tap made at the previous poll lets go now.
    auto taps = std::move(s.tapReleases);
    s.tapReleases.clear();
    // Old taps are released before new events are applied. A key tapped again right away therefore
    // shows both up and down in this poll and stays held, rather than losing its new press.
    for (auto& [key, id] : taps) s.ApplyKey(key, id, false);
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (auto& e : queue) {
        uint64_t id = HolderId(e.source, e.holder);
        switch (e.kind) {
            case Impl::Kind::Press: s.ApplyKey(e.key, id, true); break;
            case Impl::Kind::Release: s.ApplyKey(e.key, id, false); break;
            case Impl::Kind::Tap:
                s.ApplyKey(e.key, id, true);
                // The key counts as held for this poll; the release waits for the next.
                s.tapReleases.emplace_back(e.key, id);
                break;
            case Impl::Kind::ButtonPress: s.ApplyButton(e.name, id, true); break;
            case Impl::Kind::ButtonRelease: s.ApplyButton(e.name, id, false); break;
            case Impl::Kind::Axis: {
                auto& a = s.axes[e.name];
                // Zero ends this holder's hold, so a centred stick leaves no entry behind.
                if (e.value == 0) a.held.erase(id);
                else a.held[id] = e.value;
                break;
            }
            // Several motions between two polls add up: deltas of 0.3 and 0.4 read as 0.7.
            case Impl::Kind::Delta: s.axes[e.name].pendingDelta += e.value; break;
            case Impl::Kind::ReleaseSource: s.DropSource(e.source); break;
        }
    }
    // Built after the whole queue, so a key pressed and released between two polls shows in down
    // and up but not in held.
    s.held.clear();
    for (auto& [key, h] : s.keyHolders)
        if (!h.empty()) s.held.insert(key);
    s.buttonHeld.clear();
    for (auto& [name, h] : s.buttonHolders)
        if (!h.empty()) s.buttonHeld.insert(name);
    for (auto& [name, a] : s.axes) {
        a.frameDelta = a.pendingDelta;
        a.pendingDelta = 0;
    }
    // Keyboard directions, smoothed over real time (the previous frame's length).
    float dt = m_world.time.unscaledDeltaTime > 0 ? m_world.time.unscaledDeltaTime : 1.0f / 60.0f;
    // Opposite keys cancel to 0, while two keys for the same direction still count as 1. It reads
    // held, so it must run after the rebuild above.
    auto dir = [&](KeyCode pos1, KeyCode pos2, KeyCode neg1, KeyCode neg2) {
        return ((s.KeyHeld(pos1) || s.KeyHeld(pos2)) ? 1.0f : 0.0f) - ((s.KeyHeld(neg1) || s.KeyHeld(neg2)) ? 1.0f : 0.0f);
    };
    s.rawH = dir(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
    s.rawV = dir(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
    auto smooth = [&](float& v, float raw) {
        if (raw != 0) {
            // Reversing direction drops the old value at once: at 0.6, pressing the other way
            // gives 0 and then -0.05 in the same poll at 60 frames per second, instead of easing
            // back through 0.
            if (v != 0 && (v > 0) != (raw > 0)) v = 0;
            v = Mathf::MoveTowards(v, raw, kKeyboardSensitivity * dt);
        } else {
            v = Mathf::MoveTowards(v, 0, kKeyboardGravity * dt);
        }
    };
    smooth(s.smoothH, s.rawH);
    smooth(s.smoothV, s.rawV);
}

// Like the other press, release and tap calls, this only records the request; GetKey does not
// change until the next PollInput.
void InputSystem::PressKey(KeyCode key, InputSource source, uint64_t holder) {
    m_impl->queue.push_back({Impl::Kind::Press, static_cast<int>(key), {}, 0, holder, source});
}
void InputSystem::ReleaseKey(KeyCode key, InputSource source, uint64_t holder) {
    m_impl->queue.push_back({Impl::Kind::Release, static_cast<int>(key), {}, 0, holder, source});
}
void InputSystem::TapKey(KeyCode key, InputSource source, uint64_t holder) {
    m_impl->queue.push_back({Impl::Kind::Tap, static_cast<int>(key), {}, 0, holder, source});
}
void InputSystem::PressButton(std::string_view name, InputSource source, uint64_t holder) {
    m_impl->queue.push_back({Impl::Kind::ButtonPress, 0, std::string(name), 0, holder, source});
}
void InputSystem::ReleaseButton(std::string_view name, InputSource source, uint64_t holder) {
    m_impl->queue.push_back({Impl::Kind::ButtonRelease, 0, std::string(name), 0, holder, source});
}
// Sets the value this holder keeps on the axis, replacing its earlier one. NaN and infinity are
// dropped here, before they could reach the merge. An unknown name becomes a bounded axis at once,
// even though its value waits for the poll.
void InputSystem::SetAxis(std::string_view name, float value, InputSource source, uint64_t holder) {
    if (!std::isfinite(value)) return;
    if (!IsKnownAxis(name)) DefineAxis(name, true);
    m_impl->queue.push_back({Impl::Kind::Axis, 0, std::string(name), value, holder, source});
}
// Adds motion that counts for one poll only. An unknown name is defined without bounds, since
// summed motion may well exceed 1.
void InputSystem::AddAxisDelta(std::string_view name, float delta, InputSource source) {
    if (!std::isfinite(delta)) return;
    if (!IsKnownAxis(name)) DefineAxis(name, false);
    m_impl->queue.push_back({Impl::Kind::Delta, 0, std::string(name), delta, 0, source});
}
void InputSystem::SetMousePosition(Vector2 pixels) { m_mousePosition = pixels; }

// Withdrawing permission also ends a capture already in progress.
void InputSystem::SetPointerCaptureAllowed(bool allowed) {
    m_captureAllowed = allowed;
    if (!allowed) ReleasePointerCapture();
}

// The flag is set even when SDL video is not running, so capture logic behaves the same without a
// window; only the relative mouse mode needs SDL.
void InputSystem::CapturePointer() {
    m_captured = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);
}

void InputSystem::ReleasePointerCapture() {
    if (!m_captured) return;
    m_captured = false;
    // Buttons held through the capture would never see their release.
    ReleaseSource(InputSource::Mouse);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
}
// Queued like the presses, so it also drops holds from events that arrived before it and leaves
// later ones alone.
void InputSystem::ReleaseSource(InputSource source) {
    m_impl->queue.push_back({Impl::Kind::ReleaseSource, 0, {}, 0, 0, source});
}

bool InputSystem::IsKnownAxis(std::string_view name) const { return m_impl->axes.find(name) != m_impl->axes.end(); }
// The first definition wins: a known axis keeps its bounds whatever is passed here.
void InputSystem::DefineAxis(std::string_view name, bool bounded) {
    auto it = m_impl->axes.find(name);
    if (it == m_impl->axes.end()) m_impl->axes[std::string(name)].bounded = bounded;
}

namespace {
// The strongest held value wins instead of a sum: keyboard 0.4 against stick -0.7 gives -0.7, and
// a tie keeps the keyboard. This poll's motion is added on top, and only then is a bounded axis
// clamped to -1..1.
float Merge(const InputSystem::Impl::Axis& a, float keyboard) {
    float best = keyboard;
    for (const auto& [id, v] : a.held)
        if (std::fabs(v) > std::fabs(best)) best = v;
    float v = best + a.frameDelta;
    return a.bounded ? Mathf::Clamp(v, -1.0f, 1.0f) : v;
}
}  // namespace

float InputSystem::GetAxis(std::string_view name) const {
    auto it = m_impl->axes.find(name);
    if (it == m_impl->axes.end()) {
        if (m_impl->warnedAxes.emplace(name).second) LogWarning("Input axis '" + std::string(name) + "' is not defined");
        return 0;
    }
    // Only these two axes have a keyboard share; for others the merge starts from 0.
    float kb = name == "Horizontal" ? m_impl->smoothH : name == "Vertical" ? m_impl->smoothV : 0.0f;
    return Merge(it->second, kb);
}

// Differs from GetAxis only in the keyboard share, which is -1, 0 or 1 without smoothing. Stick
// values and motion are the same in both.
float InputSystem::GetAxisRaw(std::string_view name) const {
    auto it = m_impl->axes.find(name);
    if (it == m_impl->axes.end()) {
        if (m_impl->warnedAxes.emplace(name).second) LogWarning("Input axis '" + std::string(name) + "' is not defined");
        return 0;
    }
    float kb = name == "Horizontal" ? m_impl->rawH : name == "Vertical" ? m_impl->rawV : 0.0f;
    return Merge(it->second, kb);
}

bool InputSystem::GetKey(KeyCode key) const { return m_impl->held.count(static_cast<int>(key)) != 0; }
bool InputSystem::GetKeyDown(KeyCode key) const { return m_impl->down.count(static_cast<int>(key)) != 0; }
bool InputSystem::GetKeyUp(KeyCode key) const { return m_impl->up.count(static_cast<int>(key)) != 0; }

namespace {
// Accepts a button pressed by name, as PressButton does, or through one of its mapped keys. The
// caller picks matching sets for held, down or up. Each key is tested by itself, so Fire1 reports
// a new down for Mouse0 even while LeftControl is held.
template <class KeyTest, class NameSet>
bool ButtonTest(std::string_view name, const NameSet& names, KeyTest keyTest) {
    if (names.find(name) != names.end()) return true;
    for (const auto& b : kButtons)
        if (name == b.name)
            for (KeyCode k : b.keys)
                if (k != KeyCode::None && keyTest(k)) return true;
    return false;
}
}  // namespace

bool InputSystem::GetButton(std::string_view name) const {
    return ButtonTest(name, m_impl->buttonHeld, [this](KeyCode k) { return GetKey(k); });
}
bool InputSystem::GetButtonDown(std::string_view name) const {
    return ButtonTest(name, m_impl->buttonDown, [this](KeyCode k) { return GetKeyDown(k); });
}
bool InputSystem::GetButtonUp(std::string_view name) const {
    return ButtonTest(name, m_impl->buttonUp, [this](KeyCode k) { return GetKeyUp(k); });
}

void InputSystem::HandleSdlEvent(const SDL_Event& e) {
    Impl& s = *m_impl;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat is not a new press.
            if (e.key.repeat) return;
            // The key that frees the pointer is still queued below, so the game sees F1 or Escape
            // as well.
            if (e.type == SDL_KEYDOWN && m_captured && (e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_ESCAPE))
                ReleasePointerCapture();
            auto key = FromSdlKey(e.key.keysym.sym);
            if (!key) return;
            if (e.type == SDL_KEYDOWN) PressKey(*key, InputSource::Keyboard);
            else ReleaseKey(*key, InputSource::Keyboard);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; those are ignored here and for motion.
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            int index = -1;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: index = 0; break;
                case SDL_BUTTON_RIGHT: index = 1; break;
                case SDL_BUTTON_MIDDLE: index = 2; break;
                case SDL_BUTTON_X1: index = 3; break;
                case SDL_BUTTON_X2: index = 4; break;
                default: return;
            }
            auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + index);
            if (!m_captured) {
                if (index == 1) {
                    // Free pointer: the right button is the look button, not an attack.
                    m_rightLook = down;
                    return;
                }
                // The click that captures the pointer is not queued as a press. Its later release
                // finds no holder and has no effect.
                if (index == 0 && down && m_captureAllowed) {
                    CapturePointer();
                    return;
                }
            }
            if (down) PressKey(key, InputSource::Mouse);
            else ReleaseKey(key, InputSource::Mouse);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            if (m_captured || m_rightLook) {
                AddAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * kMouseSensitivity, InputSource::Mouse);
                // SDL counts y downward, so the sign is turned to make upward motion positive: 10
                // pixels up add 1.0.
                AddAxisDelta("Mouse Y", -static_cast<float>(e.motion.yrel) * kMouseSensitivity, InputSource::Mouse);
            }
            // Screen positions count from the bottom-left corner.
            int h = 0;
            if (SDL_Window* w = SDL_GetWindowFromID(e.motion.windowID)) SDL_GetWindowSize(w, nullptr, &h);
            // In a window 720 high, SDL's y of 100 becomes 620. Without a known window height y is
            // passed on unchanged.
            SetMousePosition(Vector2(static_cast<float>(e.motion.x), static_cast<float>(h > 0 ? h - e.motion.y : e.motion.y)));
            return;
        }
        case SDL_MOUSEWHEEL:
            AddAxisDelta("Mouse ScrollWheel", static_cast<float>(e.wheel.y) * kMouseSensitivity, InputSource::Mouse);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while the window is away never send their key-up.
                ReleaseSource(InputSource::Keyboard);
                ReleaseSource(InputSource::Mouse);
                // Comes after the source releases because it returns early when the pointer is
                // free, and then would release nothing.
                ReleasePointerCapture();
                m_rightLook = false;
            }
            return;
        case SDL_CONTROLLERDEVICEADDED: {
            if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
            // For an added device SDL passes a device index, while removal and this map use the
            // instance id, hence the lookup through the joystick.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                // SDL counts repeated opens of one device, so a duplicate handle is closed again
                // and the stored one stays valid.
                if (s.controllers.count(id)) SDL_GameControllerClose(c);
                else s.controllers[id] = c;
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = s.controllers.find(e.cdevice.which);
            if (it != s.controllers.end()) {
                SDL_GameControllerClose(it->second);
                s.controllers.erase(it);
            }
            // Holds do not record which controller made them, so all gamepad holds end here. The
            // trigger flag is reset with them, so the next pull counts as a fresh press.
            ReleaseSource(InputSource::Gamepad);
            s.triggerHeld = false;
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // The negative end is -32768, which gives slightly less than -1; bounded axes clamp it
            // on reading.
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: SetAxis("Horizontal", DeadZone(v), InputSource::Gamepad); break;
                case SDL_CONTROLLER_AXIS_LEFTY: SetAxis("Vertical", -DeadZone(v), InputSource::Gamepad); break;
                // The right stick sets a held value, not a delta: SDL sends events only on change,
                // yet the view must keep turning while the stick is held still.
                case SDL_CONTROLLER_AXIS_RIGHTX: SetAxis("Mouse X", DeadZone(v), InputSource::Gamepad); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: SetAxis("Mouse Y", -DeadZone(v), InputSource::Gamepad); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                    bool now = v > kTriggerThreshold;
                    // The trigger sends many axis events, so only crossing the threshold queues a
                    // key event. Holder 1 marks the trigger's own hold on LeftControl.
                    if (now != s.triggerHeld) {
                        s.triggerHeld = now;
                        if (now) PressKey(KeyCode::LeftControl, InputSource::Gamepad, 1);
                        else ReleaseKey(KeyCode::LeftControl, InputSource::Gamepad, 1);
                    }
                    break;
                }
                default: break;
            }
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool press = e.type == SDL_CONTROLLERBUTTONDOWN;
            int b = e.cbutton.button;
            if (b >= 0 && b < 20) {
                auto generic = static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + b);
                press ? PressKey(generic, InputSource::Gamepad) : ReleaseKey(generic, InputSource::Gamepad);
            }
            // A button with a game action queues two keys: A presses its joystick code and Space,
            // and its release lets go of both.
            if (auto action = GameAction(b)) press ? PressKey(*action, InputSource::Gamepad) : ReleaseKey(*action, InputSource::Gamepad);
            return;
        }
        default: return;
    }
}

namespace Input {
namespace {
// Creates the input system on first use. Without a current World the getters below answer 0 or
// false rather than failing.
InputSystem* Current() {
    World* w = World::Current();
    return w ? &w->System<InputSystem>() : nullptr;
}
}  // namespace
float GetAxis(std::string_view name) { auto* s = Current(); return s ? s->GetAxis(name) : 0.0f; }
float GetAxisRaw(std::string_view name) { auto* s = Current(); return s ? s->GetAxisRaw(name) : 0.0f; }
bool GetKey(KeyCode key) { auto* s = Current(); return s && s->GetKey(key); }
bool GetKeyDown(KeyCode key) { auto* s = Current(); return s && s->GetKeyDown(key); }
bool GetKeyUp(KeyCode key) { auto* s = Current(); return s && s->GetKeyUp(key); }
bool GetButton(std::string_view name) { auto* s = Current(); return s && s->GetButton(name); }
bool GetButtonDown(std::string_view name) { auto* s = Current(); return s && s->GetButtonDown(name); }
bool GetButtonUp(std::string_view name) { auto* s = Current(); return s && s->GetButtonUp(name); }
Vector2 mousePosition() { auto* s = Current(); return s ? s->mousePosition() : Vector2(0); }
// Returns a reference, so it has no neutral answer and throws when no World exists.
InputSystem& System() {
    World* w = World::Current();
    if (!w) throw std::logic_error("input needs a World");
    return w->System<InputSystem>();
}
}  // namespace Input

}  // namespace sky
