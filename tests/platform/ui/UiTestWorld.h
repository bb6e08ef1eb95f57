#pragma once
// A headless world with a 1920x1080 screen and helpers to build UI trees in code.
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sky::test {

struct UiWorld {
    UiWorld() : world(Make()) {}
    static WorldOptions Make() {
        RegisterPackagesModule(Registry::Get());
        return {};
    }
    Canvas& NewCanvas() {
        GameObject& go = world.CreateGameObject("Canvas");
        return *go.AddComponent<Canvas>();
    }
    // An element under `parent` with fixed anchors at `anchor`, placed at pos with size.
    RectTransform& Element(const char* name, Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject& go = world.CreateGameObject(name, &parent);
        auto* rt = go.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return *rt;
    }
    World world;
};

}  // namespace sky::test
