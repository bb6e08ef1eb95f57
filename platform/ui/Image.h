#pragma once
// A sprite (or a plain colour when none is set) stretched over the rectangle; Filled images
// show only fillAmount (0..1) of it, from one side or around the centre (health bars, timers).
// A plain-colour image may have rounded corners (a radius of half its height makes a pill or,
// square, a disc) and an outline drawn just inside its edge.
#include "platform/core/Assets.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace sky {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <class E> struct EnumNames;
template <> struct EnumNames<ImageType> { static constexpr const char* names[] = {"Simple", "Filled"}; };
template <> struct EnumNames<FillMethod> { static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial360"}; };

class Image : public Graphic {
public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 starts at the top and turns clockwise, 1 counter-clockwise.
    int fillOrigin = 0;
    // Clamped to 0..1 when drawn.
    float fillAmount = 1;
    bool preserveAspect = false;
    // Canvas units; plain-colour Simple and horizontally or vertically Filled images only.
    // Negative (the default) rounds plain panels and buttons a little (a fifth of the shorter
    // side, at most 16 units) and leaves images that cover the whole screen square.
    float cornerRadius = -1;
    float outlineWidth = 0;
    Color outlineColor{1, 1, 1, 1};

    // Sprite set by code (a HUD action icon); takes the place of the file.
    void SetSprite(std::shared_ptr<Sprite> s) { sprite.asset = std::move(s); sprite.path.clear(); }

    void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) override;
    static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace sky
