#pragma once
// Something drawn above every canvas that takes pointer presses before the canvases do: the
// outside services' own screens (the ad networks' full-screen ads and banners) that no scene
// places. Layers are added to UiSystem, drawn in the order added (the last on top) and asked
// about each pointer event in the reverse order.
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

#include <vector>

namespace sky {

class UiLayer {
public:
    virtual ~UiLayer() = default;
    // Called once per drawn frame (window only), after the canvases; the context's scale
    // factor is 1 (positions in screen pixels).
    virtual void DrawLayer(UiDrawContext& context) = 0;
    // True when the layer takes the event: the canvases and the game's input never see it.
    // A layer that takes a press should also take that pointer's moves and release.
    virtual bool HandleLayerPointer(const PointerEvent& event) = 0;
    // Adds the screen rectangles (pixels, bottom-left origin, for a screen of this size) the
    // layer now draws over the canvases in passing, such as a visible banner, so HUD widgets
    // that point at things (the navigation markers) keep off them. A full-screen layer that
    // holds the game adds nothing: nothing is read under it.
    virtual void AddCoveredAreas(int /*screenWidth*/, int /*screenHeight*/, std::vector<Rect>& /*out*/) const {}
};

}  // namespace sky
