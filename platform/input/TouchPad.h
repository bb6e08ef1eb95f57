#pragma once
// An on-screen look area: dragging over it moves two motion axes (by default "Mouse X" and
// "Mouse Y") by the drag distance times sensitivity, for the frame the drag arrives in, as a
// mouse does.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace sky {

class TouchPad final : public Component {
public:
    std::string horizontalAxisName = "Mouse X";
    std::string verticalAxisName = "Mouse Y";
    // Axis units per pixel of drag (the mouse's is 0.1).
    float sensitivity = 0.1f;

    // Screen positions in pixels, y up.
    void OnPointerDown(Vector2 position);
    void OnDrag(Vector2 position);
    void OnPointerUp();
    bool isPressed() const { return m_pressed; }

    void OnDisable() override { m_pressed = false; }
    static void Reflect(TypeBuilder<TouchPad>& t);

private:
    Vector2 m_last{0, 0};
    bool m_pressed = false;
};

}  // namespace sky
