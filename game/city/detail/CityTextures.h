#pragma once
// The city's generated textures: facades with rows of windows per style, shopfronts, roof
// gravel, asphalt, paving, and a palette of flat colours for kerbs, markings and props. Made
// from the layout's colours and a seed, never loaded; the same inputs give the same pixels.
//
// Layout of a facade texture: `kFacadeBays` window bays across and `kFacadeFloors` storeys up,
// so a wall maps u = metres along / (bay * kFacadeBays), v = metres up / (floor * kFacadeFloors).
#include "game/city/CityLayout.h"
#include "platform/render/Texture.h"

#include <memory>

namespace skyline::city::detail {

constexpr int kFacadeBays = 4;
constexpr int kFacadeFloors = 4;
// Metres of ground covered by one repeat of the ground textures.
constexpr float kAsphaltTile = 10.0f;
constexpr float kPavementTile = 4.0f;
constexpr float kRoofTile = 8.0f;
constexpr float kGrassTile = 6.0f;

// Flat colours of the palette texture.
enum class Swatch {
    Marking,     // white road paint
    MarkingYellow,
    Kerb,
    DarkMetal,
    LampGlow,
    Trunk,
    Leaf,
    LeafDark,
    Wood,
    Water,
    Tank,
    Vent,
    Hut,
    ClockFace,
    Bronze,
    Stone,
    Count
};
// First palette slot of the styles' trim colours (slot kStyleSwatch + style index).
constexpr int kStyleSwatch = 16;
constexpr int kPaletteGrid = 8;  // swatches per row and column: at most 64

std::shared_ptr<sky::Texture> MakeFacadeTexture(const Style& style, uint32_t seed);
std::shared_ptr<sky::Texture> MakeShopfrontTexture(uint32_t seed);
std::shared_ptr<sky::Texture> MakeRoofTexture(uint32_t seed);
std::shared_ptr<sky::Texture> MakeAsphaltTexture(uint32_t seed);
std::shared_ptr<sky::Texture> MakePavementTexture(uint32_t seed);
std::shared_ptr<sky::Texture> MakeGrassTexture(uint32_t seed);
// Swatches, then one trim colour per style in the layout's order.
std::shared_ptr<sky::Texture> MakePaletteTexture(const Layout& layout);
// Centre of a palette slot in texture coordinates.
sky::Vector2 SwatchUv(int slot);
inline sky::Vector2 SwatchUv(Swatch s) { return SwatchUv(static_cast<int>(s)); }

}  // namespace skyline::city::detail
