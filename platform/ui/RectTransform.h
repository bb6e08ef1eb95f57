#pragma once
// Position and size of a UI element inside its parent's rectangle, in canvas units (the
// reference resolution's pixels, see Canvas), origin at the bottom-left, y up.
//
//   anchorMin/anchorMax  corners of the anchor box as fractions of the parent's rectangle
//   pivot                the point of this rectangle (0..1 of its size) that anchoredPosition
//                        places and that scaling keeps still
//   anchoredPosition     the pivot's offset from the anchor box's pivot point
//   sizeDelta            the rectangle's size minus the anchor box's size (with equal
//                        anchors: simply the size)
// The object's Transform localScale (x, y) scales the rectangle about its pivot, and its
// children with it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {

template <class T> class TypeBuilder;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Whether the two share inside area (touching edges do not count).
    bool Overlaps(const Rect& o) const { return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The rectangle within a parent rectangle (both in canvas units, as drawn); inheritedScale
    // is the product of the ancestors' scales, which shrinks offsets and sizes alike.
    Rect Layout(const Rect& parent, Vector2 inheritedScale = {1, 1}) const;
    // This element's scale times inheritedScale, for its children.
    Vector2 ChildScale(Vector2 inheritedScale) const;
    // This element's rectangle in canvas units, through the chain of parents up to the canvas;
    // the whole canvas when there is no canvas above.
    Rect canvasRect() const;
    // The same in screen pixels (bottom-left origin).
    Rect screenRect() const;

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1) - pivot); }
    void SetOffsets(const Vector2& min, const Vector2& max);
    // Stretches over the whole parent.
    void Stretch();

    static void Reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace sky
