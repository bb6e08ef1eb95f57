#pragma once
// Something drawn above every canvas that takes pointer presses before the canvases do: the
// outside services' own screens (the ad networks' full-screen ads and banners) that no scene
// places. Layers are added to UiSystem, drawn in the order added (the last on top) and asked
// about each pointer event in the reverse order.
#include "platform/render/Screen.h"
#include "platform/ui/UiDrawContext.h"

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
};

}  // namespace sky
