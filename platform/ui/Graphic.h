#pragma once
// The base of what the UI draws (Text, Image and widgets made in packages). A graphic draws its
// object's rectangle in hierarchy order (parents first, earlier siblings first) and, when it is
// a raycast target, catches the pointer there: the topmost target under the pointer wins.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace sky {

template <class T> class TypeBuilder;
class UiDrawContext;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // Colour multiplied in by a selectable's transition (not saved; starts white).
    Color tint() const { return m_tint; }
    void SetTint(const Color& c) { m_tint = c; }
    // The colour drawn: color x tint x the canvas-group alpha given.
    Color DrawColor(float groupAlpha) const;

    // Draws into the UI pass; rect in screen pixels.
    virtual void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) = 0;

    static void Reflect(TypeBuilder<Graphic>& t);

private:
    Color m_tint = Color::White();
};

}  // namespace sky
