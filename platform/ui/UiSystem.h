#pragma once
// The UI of a World: lays out every active canvas, hit-tests the pointer against its graphics
// in draw order (the last drawn is on top), routes presses, drags and releases to widgets, and
// hands presses on the touch-input layer's on-screen controls (TouchJoystick, TouchButton,
// TouchPad on a graphic's object or above it) to them, and
// draws the canvases over the 3D picture through Dear ImGui draw lists, then the layers
// (UiLayer) above them. Headless it keeps hit-testing and widget state; nothing is drawn
// unless the render system's overlays run.
//
// The layout (every visible graphic's screen rectangle, alpha and raycast blocking) is
// remembered between frames and worked out again only when something it is made of changed.
// A change of the object tree (World::hierarchyVersion: objects or components added, removed,
// enabled, activated, re-parented) or of the canvas list walks the canvases again; a change of
// values only (a rect transform's anchors, pivot, position, size or scale, a canvas group's
// alpha or raycast switches, a root canvas's settings, the screen size) lays the remembered
// objects out again. Each read checks those first, so the answer is always a fresh walk's.
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sky {

class Canvas;
class Graphic;
class Selectable;
class UiLayer;

class UiSystem final : public Subsystem, public RenderOverlay {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    void Add(Canvas& c);
    void Remove(Canvas& c);
    const std::vector<Canvas*>& canvases() const { return m_canvases; }

    // Layers drawn above every canvas and offered pointer events first. A layer stays
    // registered until removed; remove it before it is destroyed. Adding one twice keeps one.
    void AddLayer(UiLayer* layer);
    void RemoveLayer(UiLayer* layer);
    // What the layers now draw over the canvases in passing (UiLayer::AddCoveredAreas), in
    // screen pixels for the world's screen.
    std::vector<Rect> LayerCoveredAreas() const;

    // One graphic as it is drawn this frame.
    struct Item {
        Graphic* graphic = nullptr;
        Rect screenRect;
        float alpha = 1;
        bool blocksRaycasts = true;
    };
    // Every visible graphic in draw order.
    std::vector<Item> CollectItems() const;
    // The same, walked afresh whatever is remembered (for tests and benchmarks of the two).
    std::vector<Item> WalkItems() const;
    // How often the remembered layout has been rebuilt since the system was made: walks of the
    // object tree (after a change of the tree) and passes over the remembered list (after a
    // change of values only).
    uint64_t layoutWalks() const { return m_layoutWalks; }
    uint64_t layoutPasses() const { return m_layoutPasses; }
    // The topmost raycast-target graphic under a screen point, or nullptr.
    Graphic* HitTest(const Vector2& screen) const;
    // The widget a press at this point reaches (the hit graphic's nearest selectable above it,
    // interactable or not), or nullptr.
    Selectable* SelectableAt(const Vector2& screen) const;

    // Pointer input (also reached through Screen's listeners). True when the UI took it.
    bool HandlePointer(const PointerEvent& e);

    // What took the last pointer event HandlePointer saw: a layer, or the object of the
    // widget, on-screen control or raycast-blocking graphic that took it. Both empty when the
    // event went on to the game (or the taker has since been destroyed).
    struct PointerTaker {
        UiLayer* layer = nullptr;
        Ref<GameObject> object;
    };
    const PointerTaker& lastPointerTaker() const { return m_taker; }

    // Number of ImGui draw commands of the last drawn frame (one per GPU draw). Headless the
    // frame's UI is drawn for this answer when it is asked for (RenderSystem::Flush).
    int lastDrawCommands();

    // Places the knobs of the on-screen sticks at their deflection.
    void LateStep() override;

    void DrawOverlay(RenderBackend& backend, int width, int height) override;
    void ReleaseBackendResources() override;
    void OnComponentDestroyed(Component& component) override;

private:
    struct Impl;
    struct Layout;
    // The remembered layout, walked again first when it is out of date.
    const Layout& CurrentLayout() const;
    World& m_world;
    std::vector<Canvas*> m_canvases;
    std::vector<UiLayer*> m_layers;
    std::map<int, Ref<Selectable>> m_captured;  // pointer id -> widget pressed
    std::map<int, Ref<Component>> m_controls;   // pointer id -> on-screen control held
    Ref<Selectable> m_hovered;
    PointerTaker m_taker;
    int m_pointerListener = 0;
    int m_lastDrawCommands = 0;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Layout> m_layout;
    mutable uint64_t m_layoutWalks = 0;
    mutable uint64_t m_layoutPasses = 0;
    const Screen* m_screen = nullptr;
};

}  // namespace sky
