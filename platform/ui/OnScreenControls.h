#pragma once
// On-screen controls for touch play: a stick that drives two named axes and a button that
// holds a key, both fed to the touch-input layer each frame while enabled.
#include "platform/ui/Selectable.h"

#include <functional>
#include <string>
#include <string_view>

namespace sky {

// Where on-screen controls deliver their values; installed by the input layer (or tests).
struct TouchInputFeed {
    std::function<void(std::string_view axis, float value)> setAxis;
    std::function<void(int keyCode, bool down)> setKey;
};
void SetTouchInputFeed(World& world, TouchInputFeed feed);
const TouchInputFeed* GetTouchInputFeed(World& world);

class OnScreenStick : public Selectable {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Canvas units the knob travels from the centre for full deflection.
    float movementRange = 100;
    // Moved with the deflection (optional).
    Ref<RectTransform> knob;

    // -1..1 on each axis; zero while not held.
    Vector2 value() const { return m_value; }

    void OnPointerDown(const Vector2& screen) override;
    void OnDrag(const Vector2& screen) override;
    void OnPointerUp(const Vector2& screen, bool inside) override;
    void Update() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<OnScreenStick>& t);

private:
    void Feed();
    Vector2 m_value{0, 0};
    Vector2 m_knobRest{0, 0};
    bool m_knobRestKnown = false;
};

class OnScreenButton : public Selectable {
public:
    // Key code held while pressed (the touch-input layer's codes: 32 Space, 99 C ...).
    int keyCode = 32;

    bool held() const { return isPressed(); }
    void OnPointerDown(const Vector2& screen) override;
    void OnPointerUp(const Vector2& screen, bool inside) override;
    bool Press() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<OnScreenButton>& t);
};

}  // namespace sky
