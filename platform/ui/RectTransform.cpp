/*
 * Resolves anchors, pivots and scales into rectangles. Layout places one element inside a given
 * parent; canvasRect repeats that from the canvas down, handing each rectangle and the accumulated
 * scale to the next element; screenRect converts the result to pixels. No result is kept, so each
 * query walks the parents again.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

#include <vector>

namespace sky {

Vector2 RectTransform::ChildScale(Vector2 inherited) const {
    Vector3 s = transform().localScale();
    return inherited * Vector2(s.x, s.y);
}

Rect RectTransform::Layout(const Rect& parent, Vector2 inherited) const {
    Vector2 pmin = parent.min(), psize(parent.width, parent.height);
    Vector2 amin = pmin + anchorMin * psize, amax = pmin + anchorMax * psize;
    // The anchor box is a share of the parent's rectangle, which is already scaled; only sizeDelta
    // still needs the inherited scale.
    Vector2 size = (amax - amin) + sizeDelta * inherited;
    Vector2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition * inherited;
    Vector3 s = transform().localScale();
    size *= Vector2(s.x, s.y);
    // Centred anchors and pivot in an 800x600 parent put the pivot at (400, 300); a size of
    // 100x100 at local scale 2 becomes 200x200 with its corner at (300, 200), so the pivot stays
    // put.
    Vector2 min = pivotPos - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::canvasRect() const {
    // Ancestors up to (and including) the nearest canvas, then laid out from the top down.
    std::vector<const Transform*> chain;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) {
            canvas = c;
            // The canvas's own object is not added to the chain: its rectangle comes from
            // Canvas::rect(), whatever its RectTransform says.
            break;
        }
        chain.push_back(t);
    }
    Rect r;
    if (canvas) {
        r = canvas->rect();
    } else {
        const Screen& s = world().System<Screen>();
        r = {0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
    }
    Vector2 scale(1, 1);
    // The chain runs from the element upwards, so it is read backwards. An object without a
    // RectTransform is passed over: its children are laid out in the rectangle above it and its
    // scale is not inherited.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const RectTransform* rt = (*it)->gameObject().GetComponent<RectTransform>()) {
            r = rt->Layout(r, scale);
            // This follows Layout because Layout applies the element's own scale itself and
            // expects only that of its ancestors.
            scale = rt->ChildScale(scale);
        }
    return r;
}

Rect RectTransform::screenRect() const {
    const Canvas* canvas = GetComponentInParent<Canvas>();
    float k = canvas ? canvas->scaleFactor() : 1.0f;
    Rect r = canvasRect();
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

void RectTransform::SetOffsets(const Vector2& min, const Vector2& max) {
    // The inverse of offsetMin() and offsetMax() for the current pivot: min (10, 10) and max (-10,
    // -10) with a centred pivot give sizeDelta (-20, -20) and anchoredPosition (0, 0), a margin of
    // 10 all round when stretched.
    sizeDelta = max - min;
    anchoredPosition = min + sizeDelta * pivot;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Op("Stretch", &RectTransform::Stretch);
}

}  // namespace sky
