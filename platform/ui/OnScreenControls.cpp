/*
 * Touch widgets that turn pointer calls into axis and key values and hand them to callbacks stored
 * per world. Until a feed is installed, or when the callback needed is empty, the values go
 * nowhere. The stick remembers its deflection and sends it again on each update, while the button
 * sends only when its key goes down or up.
 */
#include "platform/ui/OnScreenControls.h"

#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Canvas.h"


namespace sky {

namespace {
// The feed lives with its world, so worlds never cross-feed.
struct TouchFeedSlot final : Subsystem {
    explicit TouchFeedSlot(World&) {}
    TouchInputFeed feed;
    bool set = false;
};
}  // namespace

void SetTouchInputFeed(World& world, TouchInputFeed feed) {
    auto& slot = world.System<TouchFeedSlot>();
    slot.feed = std::move(feed);
    slot.set = true;
}

// Null covers both a world without a slot and a slot never filled. The pointer refers into the
// slot, so a later SetTouchInputFeed changes what it points to.
const TouchInputFeed* GetTouchInputFeed(World& world) {
    auto* slot = world.FindSystem<TouchFeedSlot>();
    return slot && slot->set ? &slot->feed : nullptr;
}

void OnScreenStick::OnPointerDown(const Vector2& screen) { OnDrag(screen); }

void OnScreenStick::OnDrag(const Vector2& screen) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Canvas* canvas = GetComponentInParent<Canvas>();
    float k = canvas ? canvas->scaleFactor() : 1.0f;
    // The range is in canvas units and the pointer in pixels, hence the factor k: with range 100
    // and scale 0.5, 25 pixels from the centre give 0.5 and 50 give full deflection.
    Vector2 d = (screen - rt->screenRect().center()) / (std::max(1.0f, movementRange) * k);
    // Limits the length rather than each axis, so a far diagonal drag gives about 0.707 on both.
    if (glm::length(d) > 1) d = glm::normalize(d);
    m_value = d;
    if (RectTransform* kn = knob.Get()) {
        // The rest position is taken once, before the knob is first moved; reading it on a later
        // drag would take a displaced knob for the rest.
        if (!m_knobRestKnown) { m_knobRest = kn->anchoredPosition; m_knobRestKnown = true; }
        kn->anchoredPosition = m_knobRest + d * movementRange;
    }
    Feed();
}

void OnScreenStick::OnPointerUp(const Vector2&, bool) {
    m_value = {0, 0};
    if (RectTransform* kn = knob.Get(); kn && m_knobRestKnown) kn->anchoredPosition = m_knobRest;
    // Update skips a zero value, so the release has to deliver the zeros itself.
    Feed();
}

void OnScreenStick::Feed() {
    if (const TouchInputFeed* f = GetTouchInputFeed(world()); f && f->setAxis) {
        f->setAxis(horizontalAxis, m_value.x);
        f->setAxis(verticalAxis, m_value.y);
    }
}

void OnScreenStick::Update() {
    Selectable::Update();
    // The input layer may reset axes every frame; keep the held deflection in it.
    if (m_value != Vector2(0)) Feed();
}

// Disabling a held stick counts as letting go, which centres the knob and zeroes the axes.
void OnScreenStick::OnDisable() { OnPointerUp({}, false); }

void OnScreenStick::Reflect(TypeBuilder<OnScreenStick>& t) {
    t.Field("horizontalAxis", &OnScreenStick::horizontalAxis)
        .Field("verticalAxis", &OnScreenStick::verticalAxis)
        .Field("movementRange", &OnScreenStick::movementRange)
        .Field("knob", &OnScreenStick::knob);
}

void OnScreenButton::OnPointerDown(const Vector2&) {
    if (const TouchInputFeed* f = GetTouchInputFeed(world()); f && f->setKey) f->setKey(keyCode, true);
}

void OnScreenButton::OnPointerUp(const Vector2&, bool) {
    if (const TouchInputFeed* f = GetTouchInputFeed(world()); f && f->setKey) f->setKey(keyCode, false);
}

bool OnScreenButton::Press() {
    if (!IsInteractable()) return false;
    // A tap: down now, up now; the input layer sees the key go down and up in one frame.
    OnPointerDown({});
    OnPointerUp({}, true);
    return true;
}

void OnScreenButton::OnDisable() {
    // The key must be let go while isPressed() still tells that it is down, so this comes before
    // the flag is cleared.
    if (isPressed()) OnPointerUp({}, false);
    SetPressed(false);
}

void OnScreenButton::Reflect(TypeBuilder<OnScreenButton>& t) { t.Field("keyCode", &OnScreenButton::keyCode); }

}  // namespace sky
