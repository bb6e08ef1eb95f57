#pragma once

#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace sky::bench {

// A child UI element under `parent`, anchored at one point (0..1 of the parent's rect), offset
// by `pos` and sized `size` in canvas units.
inline RectTransform& AddUiElement(World& world, Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size,
                                   const char* name = "Element") {
    GameObject& go = world.CreateGameObject(name, &parent);
    auto* rt = go.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return *rt;
}

}  // namespace sky::bench
