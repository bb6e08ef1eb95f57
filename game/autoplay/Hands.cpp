/*
 * Turns the bot's moves into script input and pointer taps. Sticks, look deltas and keys go
 * straight to the input system, while m_keys remembers which keys are down so that ReleaseAll,
 * also run on destruction, can lift them. Taps keep no state: they find where a widget is drawn
 * and press there.
 */
#include "game/autoplay/Hands.h"

#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace skyline::autoplay {

namespace {

// A key's place here is its bit in m_keys: C at index 1 is bit value 2. A key not listed can still
// be pressed, but Holding and ReleaseAll do not know of it.
constexpr sky::KeyCode kKeys[] = {sky::KeyCode::Space, sky::KeyCode::C,      sky::KeyCode::Y,      sky::KeyCode::P,
                                  sky::KeyCode::Mouse0, sky::KeyCode::Mouse1, sky::KeyCode::LeftControl};

int Slot(sky::KeyCode key) {
    for (int i = 0; i < int(std::size(kKeys)); ++i)
        if (kKeys[i] == key) return i;
    return -1;
}

sky::InputSystem& Input(sky::World& world) { return world.System<sky::InputSystem>(); }

}  // namespace

Hands::~Hands() { ReleaseAll(); }

void Hands::Stick(float h, float v) {
    Input(m_world).SetAxis("Horizontal", std::clamp(h, -1.0f, 1.0f), sky::InputSource::Script);
    Input(m_world).SetAxis("Vertical", std::clamp(v, -1.0f, 1.0f), sky::InputSource::Script);
}

void Hands::Look(float x, float y) {
    // These add to the axis rather than set it, so a zero has nothing to send.
    if (x != 0) Input(m_world).AddAxisDelta("Mouse X", x, sky::InputSource::Script);
    if (y != 0) Input(m_world).AddAxisDelta("Mouse Y", y, sky::InputSource::Script);
}

void Hands::Hold(sky::KeyCode key) {
    int slot = Slot(key);
    if (slot >= 0) m_keys |= 1u << slot;
    Input(m_world).PressKey(key, sky::InputSource::Script);
}

void Hands::Release(sky::KeyCode key) {
    int slot = Slot(key);
    if (slot >= 0) m_keys &= ~(1u << slot);
    Input(m_world).ReleaseKey(key, sky::InputSource::Script);
}

bool Hands::Holding(sky::KeyCode key) const {
    int slot = Slot(key);
    return slot >= 0 && (m_keys & (1u << slot));
}

void Hands::ReleaseAll() {
    // Without an input system there is nothing to let go of, and Stick would have nowhere to
    // write.
    if (!m_world.FindSystem<sky::InputSystem>()) return;
    Stick(0, 0);
    for (sky::KeyCode key : kKeys)
        if (Holding(key)) Release(key);
}

bool Hands::Tap(sky::GameObject& widget) {
    if (!widget.activeInHierarchy()) return false;
    sky::UiSystem* ui = m_world.FindSystem<sky::UiSystem>();
    if (!ui) return false;
    for (const sky::UiSystem::Item& item : ui->CollectItems()) {
        // The graphic must sit on the widget itself; one on a child does not match.
        if (!item.graphic || &item.graphic->gameObject() != &widget) continue;
        const sky::Vector2 centre{item.screenRect.x + item.screenRect.width * 0.5f,
                                  item.screenRect.y + item.screenRect.height * 0.5f};
        // Through the same path as a finger: whatever is drawn on top there takes the press.
        sky::PointerOutcome outcome = sky::Tap(m_world, centre);
        // A press taken by another object counts as a miss, so callers can try again.
        return outcome.taken && outcome.target.Get() == &widget;
    }
    // The widget is active but has no drawn item to press.
    return false;
}

bool Hands::Tap(const std::string& path) {
    sky::GameObject* go = m_world.Find(path);
    return go && Tap(*go);
}

}  // namespace skyline::autoplay
